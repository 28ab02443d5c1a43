#include "recent_files.h"

#include <QSettings>

namespace {
const char* const kKey = "recentFiles";
}

QStringList RecentFiles::Entries() const { return QSettings().value(kKey).toStringList(); }

void RecentFiles::Add(const QString& Path) {
  QStringList entries = Entries();
  entries.removeAll(Path);
  entries.prepend(Path);
  while (entries.size() > kMaxEntries) entries.removeLast();
  QSettings().setValue(kKey, entries);
}

void RecentFiles::Remove(const QString& Path) {
  QStringList entries = Entries();
  entries.removeAll(Path);
  QSettings().setValue(kKey, entries);
}
