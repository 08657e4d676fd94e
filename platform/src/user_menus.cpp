// Headless menus: menus built in code or from a module's menu template,
// their items' states, and popup menus whose command the UI script chooses.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "standin/user.h"
#include "user_state.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin::user {
namespace {

// One menu entry; flags keeps only the five state bits listed, so any other bit passed in is
// dropped before storing.
struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
};

// A menu owns its items in order; popup marks menus from CreatePopupMenu or template submenus.
struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// One scripted answer for a popup; none means dismiss without a command, and where is passed to
// FailUiScript when the id cannot be chosen.
struct MenuChoice {
  bool none = false;
  UINT id = 0;
  std::string where;
};

// All menus live here behind one mutex, keyed by the integer value of their handle; every exported
// function takes the lock before touching menus or choices.
struct MenuState {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<Menu>> menus;
  // Handles are handed out from this counter in steps of four and it never goes back, so a
  // destroyed menu's handle is never reissued and stays invalid.
  uintptr_t next = 0x20010;
  std::deque<MenuChoice> choices;
};

MenuState& Menus() {
  // Allocated on first use and never freed, so the state stays usable even from code running
  // during static destruction.
  static MenuState* state = new MenuState();
  return *state;
}

Menu* FindMenu(MenuState& m, HMENU handle) {
  auto it = m.menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == m.menus.end()) {
    // Every lookup failure sets ERROR_INVALID_MENU_HANDLE, so callers only need to return their
    // own failure value.
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

HMENU NewMenu(MenuState& m, bool popup) {
  uintptr_t key = m.next;
  m.next += 4;
  auto menu = std::make_unique<Menu>();
  menu->popup = popup;
  m.menus[key] = std::move(menu);
  return reinterpret_cast<HMENU>(key);
}

void DestroyTree(MenuState& m, HMENU handle) {
  auto it = m.menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == m.menus.end()) return;
  // The menu is moved out before erasing so its items stay alive while recursing; erasing first
  // also means a submenu reached twice, or a cycle, is found missing the second time and skipped.
  std::unique_ptr<Menu> menu = std::move(it->second);
  m.menus.erase(it);
  for (const MenuItem& item : menu->items) {
    if (item.submenu != nullptr) DestroyTree(m, item.submenu);
  }
}

// The item of a command id anywhere in the menu tree, or at a position.
MenuItem* FindItem(MenuState& m, HMENU handle, UINT which, UINT flags, int depth = 0) {
  Menu* menu = FindMenu(m, handle);
  // The depth cap stops the search in a menu chain that loops back on itself, since AppendMenuW
  // only rejects a menu added to itself.
  if (menu == nullptr || depth > 32) return nullptr;
  // By position only the given menu is searched, never its submenus.
  if (flags & MF_BYPOSITION) return which < menu->items.size() ? &menu->items[which] : nullptr;
  for (MenuItem& item : menu->items) {
    if (item.submenu != nullptr) {
      // A popup item's own id is never matched; the search descends into it and returns the first
      // match in document order.
      if (MenuItem* found = FindItem(m, item.submenu, which, flags, depth + 1)) return found;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == which) {
      return &item;
    }
  }
  return nullptr;
}

// ---- The classic menu template: a header of two zero words, then items
// of flags (MF_POPUP for a submenu, whose items follow it; MF_END on the
// last item of a level), a command id unless a popup, and a text.
class MenuReader {
 public:
  MenuReader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  // Reads one little-endian word as stored in the resource; fails without moving when fewer than
  // two bytes remain.
  bool Word(WORD* value) {
    if (pos_ + 2 > size_) return false;
    std::memcpy(value, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  // Text ends at a zero word; running out of data before it makes the whole template invalid.
  bool Text(std::u16string* text) {
    for (;;) {
      WORD c = 0;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      text->push_back(static_cast<char16_t>(c));
    }
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads items into one level until one carries MF_END; a popup reads its nested level first, so a
// level's items follow in template order.
bool ReadLevel(MenuState& m, MenuReader& reader, HMENU into, int depth) {
  if (depth > 32) return false;
  for (;;) {
    WORD flags = 0;
    WORD id = 0;
    MenuItem item;
    if (!reader.Word(&flags)) return false;
    // Popup items carry no id word, so their id stays zero.
    if (!(flags & MF_POPUP) && !reader.Word(&id)) return false;
    if (!reader.Text(&item.text)) return false;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    item.id = id;
    // An item with id 0 and empty text is a separator, e.g. flags 0, id 0, text "" gives
    // MF_SEPARATOR.
    if (!(flags & MF_POPUP) && id == 0 && item.text.empty()) item.flags |= MF_SEPARATOR;
    if (flags & MF_POPUP) {
      item.submenu = NewMenu(m, true);
      if (!ReadLevel(m, reader, item.submenu, depth + 1)) return false;
    }
    // into is looked up afresh each time because NewMenu inserts into the map during recursion.
    FindMenu(m, into)->items.push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

bool Selectable(const MenuItem* item) {
  // Popups are excluded, so only a plain enabled command can be chosen.
  return item != nullptr && !(item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

}  // namespace

// Queues a scripted answer that the next TrackPopupMenu consumes in arrival order.
void ChooseMenuCommand(bool none, UINT id, const std::string& where) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  m.choices.push_back({none, id, where});
}

}  // namespace standin::user

namespace standin {

size_t LiveMenus() {
  standin::user::MenuState& m = standin::user::Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  // Counts every live menu, submenus included.
  return m.menus.size();
}

}  // namespace standin

using namespace standin::user;

WINBASEAPI HMENU WINAPI CreatePopupMenu() {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  return NewMenu(m, true);
}

WINBASEAPI HMENU WINAPI CreateMenu() {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  return NewMenu(m, false);
}

WINBASEAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  Menu* menu = FindMenu(m, hMenu);
  if (menu == nullptr) return FALSE;
  MenuItem item;
  // Item ids are cut to 16 bits, e.g. 0x12345 is stored as 0x2345.
  item.flags = uFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (uFlags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(uIDNewItem);
    // The submenu is shared by handle, not copied; only a direct self-append is refused.
    if (FindMenu(m, item.submenu) == nullptr || item.submenu == hMenu) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
  } else {
    item.id = static_cast<UINT>(uIDNewItem & 0xFFFF);
  }
  // Separators keep empty text even when a string is passed.
  if (!(uFlags & MF_SEPARATOR) && lpNewItem != nullptr) item.text = TextOf(lpNewItem);
  menu->items.push_back(std::move(item));
  return TRUE;
}

WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
  if (found == nullptr) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found)));
  DWORD size = SizeofResource(hInstance, found);
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  // A null resource pointer becomes zero size, so the first read fails and the menu is discarded.
  MenuReader reader(data, data != nullptr ? size : 0);
  WORD version = 1;
  WORD offset = 1;
  HMENU menu = NewMenu(m, false);
  // The template must start with two zero words before the top level is read.
  if (!reader.Word(&version) || !reader.Word(&offset) || version != 0 || offset != 0 ||
      !ReadLevel(m, reader, menu, 0)) {
    DestroyTree(m, menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  Menu* menu = FindMenu(m, hMenu);
  if (menu == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return nullptr;
  // Returns nullptr for a non-popup item.
  return menu->items[nPos].submenu;
}

WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  Menu* menu = FindMenu(m, hMenu);
  return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  MenuItem* item = nPos < 0 ? nullptr : FindItem(m, hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
  // Popup items report -1 rather than their zero id.
  return item != nullptr && item->submenu == nullptr ? item->id : static_cast<UINT>(-1);
}

WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  MenuItem* item = FindItem(m, hMenu, uId, uFlags);
  return item != nullptr ? item->flags : static_cast<UINT>(-1);
}

WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  MenuItem* item = FindItem(m, hMenu, uIDEnableItem, uEnable);
  // -1 marks an unknown item, separate from 0 meaning it was enabled before.
  if (item == nullptr) return -1;
  BOOL before = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
  // Only the grayed and disabled bits change; the MF_BYPOSITION bit of uEnable only steers the
  // lookup.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return before;
}

WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int, int, int, HWND hWnd, const RECT*) {
  MenuState& m = Menus();
  {
    std::lock_guard<std::mutex> guard(m.lock);
    // The lock is dropped before pumping and asking the script, since ChooseMenuCommand takes the
    // same non-recursive mutex and would deadlock.
    if (FindMenu(m, hMenu) == nullptr) return FALSE;
  }
  if (!IsWindow(hWnd)) return FALSE;
  MenuChoice choice;
  choice.none = true;
  for (;;) {
    PumpQueuedMessages();
    {
      std::lock_guard<std::mutex> guard(m.lock);
      if (!m.choices.empty()) {
        choice = m.choices.front();
        m.choices.pop_front();
        break;
      }
    }
    // Each loop gives the script one more step to queue a choice.
    if (!AskScript()) break;  // no step left: the menu is dismissed
  }
  standin::PopupMenuRecord record;
  record.owner = hWnd;
  // Called without the lock because it takes the lock itself; it gives -1 if the menu was
  // destroyed while waiting.
  record.items = GetMenuItemCount(hMenu);
  record.scripted = !choice.none;
  if (choice.none) {
    standin::JournalPopupMenu(record);
    return FALSE;
  }
  bool selectable = false;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    // The menu is checked again because it may have been destroyed while the lock was released.
    selectable = FindMenu(m, hMenu) != nullptr && Selectable(FindItem(m, hMenu, choice.id, MF_BYCOMMAND));
  }
  if (selectable) record.command = choice.id;
  standin::JournalPopupMenu(record);
  if (!selectable) {
    FailUiScript(choice.where, "the popup menu has no command " + std::to_string(choice.id) + " to choose");
    return FALSE;
  }
  // With TPM_RETURNCMD the command id itself is the result and no message is posted.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(choice.id);
  // The window is checked again since it may have closed while waiting; the command goes out as
  // WM_COMMAND with the id in the low word.
  if (!(uFlags & TPM_NONOTIFY) && IsWindow(hWnd)) PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(choice.id, 0), 0);
  return TRUE;
}

WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  if (FindMenu(m, hMenu) == nullptr) return FALSE;
  // Destroys the menu together with every submenu it still reaches.
  DestroyTree(m, hMenu);
  return TRUE;
}

WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu) {
  MenuState& m = Menus();
  std::lock_guard<std::mutex> guard(m.lock);
  // Unlike the other entry points this sets no last error for an unknown handle.
  return m.menus.count(reinterpret_cast<uintptr_t>(hMenu)) != 0;
}
