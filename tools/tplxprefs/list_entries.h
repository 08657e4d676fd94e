// The lists and combo boxes of the dialog in front, each with its entries
// and its selection: what a person sees when opening each list, written by
// the host's "lists" step of a UI script.
#pragma once

#include <string>

namespace tplxprefs {

// One line a list box or combo box of the active window and its shown
// children: "ComboBox id=ID entries=N selected=S [hidden] [disabled] "TEXT"",
// S -1 when nothing is selected, TEXT the selected entry's text (empty for
// an owner-drawn list without texts). Empty when no window is active.
std::string DescribeShownLists();

}  // namespace tplxprefs
