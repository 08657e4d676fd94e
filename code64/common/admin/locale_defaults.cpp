// Locale defaults by the user's country code.
#include "admin/locale_defaults.h"

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/kernel.h"

namespace {

constexpr int kCountryChars = 7;
constexpr uint16_t kUnitInch = 1;
constexpr uint16_t kUnitMillimetre = 0;

}  // namespace

int GetUserCountryCode(SettingsContext* /*context*/) {
  WCHAR country[kCountryChars] = {};
  // A failed lookup returns 0 here, so the caller falls back to A4 and millimetres.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, kCountryChars) <= 0) return 0;
  // Only the first digit counts: every code that begins with 1, 2 or 5.
  switch (country[0]) {
    case u'1': return 1;
    case u'2': return 2;
    case u'5': return 5;
    default: return 0;
  }
}

void SetLocaleDefaults(SettingsContext* context) {
  // Without a work area there is nowhere to keep the defaults, so nothing is set, not even the
  // locale item.
  if (context == nullptr || context->work == nullptr) return;
  int code = GetUserCountryCode(context);
  // Any non-zero code means Letter and inches; for example, country "44" begins with '4', gives 0,
  // and so selects A4 and millimetres.
  bool letter = code != 0;
  context->work->localeDefaults[kLocalePaper] = letter ? kLocalePaperLetter : kLocalePaperA4;
  context->work->localeDefaults[kLocaleUnit] = letter ? kUnitInch : kUnitMillimetre;
  context->work->localeDefaults[kLocaleCountry] = static_cast<uint16_t>(code);
  // The locale item gets the same code, which is 0 when the country is unreadable or unlisted.
  SetItemValue(context, kItemLocaleId, static_cast<ULONG_PTR>(code));
}
