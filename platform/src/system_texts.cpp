// The system's own control texts in English and Japanese.
#include "system_texts.h"

#include "win/strings.h"

namespace standin {

namespace {

constexpr unsigned kJapaneseCodePage = 932;

struct TextPair {
  const char16_t* english;
  const char16_t* japanese;
};

// In the order of SystemText.
constexpr TextPair kTexts[] = {
    {u"OK", u"OK"},
    {u"Cancel", u"キャンセル"},
    {u"&Apply", u"適用(&A)"},
    {u"Help", u"ヘルプ"},
    {u"&Help", u"ヘルプ(&H)"},
    {u"&Open", u"開く(&O)"},
    {u"&Save", u"保存(&S)"},
    {u"Open", u"開く"},
    {u"Save As", u"名前を付けて保存"},
    {u"File &name:", u"ファイル名(&N):"},
    {u"Files of &type:", u"ファイルの種類(&T):"},
};

}  // namespace

const char16_t* GetSystemText(SystemText text) {
  const TextPair& pair = kTexts[static_cast<int>(text)];
  return GetACP() == kJapaneseCodePage ? pair.japanese : pair.english;
}

}  // namespace standin
