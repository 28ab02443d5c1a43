// The files opened last, newest first, kept in the user's settings between sessions.
#pragma once

#include <QStringList>

class RecentFiles {
 public:
  static constexpr int kMaxEntries = 8;

  QStringList Entries() const;
  // Puts Path first (once), dropping the oldest beyond kMaxEntries.
  void Add(const QString& Path);
  void Remove(const QString& Path);
};
