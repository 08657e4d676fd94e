// Journals of what a session met that hosts report: the open and save
// dialogs, popup menus, property sheets and compstui sheets run in this
// process, and the writes the stores refused.
#include <mutex>

#include "standin/core.h"
#include "standin/user.h"

namespace standin {
namespace {

// Keeps five process-wide journals of records reported by hosts, all guarded by one mutex. Writers
// append through Add, and readers get a copy made under that lock through Copy, so they can
// iterate without holding it. ClearSessionJournals empties the four dialog and sheet journals but
// leaves refused writes, which have their own clear. The Journals object is allocated once and
// never deleted, so calls made while static objects are being destroyed still find it.
struct Journals {
  std::mutex lock;
  std::vector<FileDialogRecord> fileDialogs;
  std::vector<PopupMenuRecord> menus;
  std::vector<PropertySheetRecord> sheets;
  std::vector<ComPropSheetRecord> comSheets;
  std::vector<RefusedWrite> refused;
};

Journals& All() {
  static Journals* journals = new Journals();
  return *journals;
}

template <class T>
std::vector<T> Copy(std::vector<T>& from) {
  std::lock_guard<std::mutex> guard(All().lock);
  // The returned copy is built before the guard's destructor runs, so it is taken entirely under
  // the lock.
  return from;
}

template <class T>
void Add(std::vector<T>& to, const T& record) {
  std::lock_guard<std::mutex> guard(All().lock);
  to.push_back(record);
}

}  // namespace

std::vector<FileDialogRecord> FileDialogJournal() { return Copy(All().fileDialogs); }
std::vector<PopupMenuRecord> PopupMenuJournal() { return Copy(All().menus); }
std::vector<PropertySheetRecord> PropertySheetJournal() { return Copy(All().sheets); }
std::vector<ComPropSheetRecord> ComPropSheetJournal() { return Copy(All().comSheets); }

// Refused writes survive this call and are emptied only by ClearRefusedWrites.
void ClearSessionJournals() {
  Journals& j = All();
  std::lock_guard<std::mutex> guard(j.lock);
  j.fileDialogs.clear();
  j.menus.clear();
  j.sheets.clear();
  j.comSheets.clear();
}

void JournalFileDialog(const FileDialogRecord& record) { Add(All().fileDialogs, record); }
void JournalPopupMenu(const PopupMenuRecord& record) { Add(All().menus, record); }
void JournalPropertySheet(const PropertySheetRecord& record) { Add(All().sheets, record); }
void JournalComPropSheet(const ComPropSheetRecord& record) { Add(All().comSheets, record); }

std::vector<RefusedWrite> RefusedWrites() { return Copy(All().refused); }

void ClearRefusedWrites() {
  std::lock_guard<std::mutex> guard(All().lock);
  All().refused.clear();
}

// Builds the record outside the lock; only the append in Add holds it.
void RecordRefusedWrite(const std::string& store, const std::u16string& place, const std::u16string& name,
                        DWORD error) {
  RefusedWrite record;
  record.store = store;
  record.place = place;
  record.name = name;
  record.error = error;
  Add(All().refused, record);
}

}  // namespace standin
