// Observer: what the editor's dialogs implement to hear from the list controls they own.
#pragma once

/// Told by a subject it registered with that something happened; the id says which subject.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void Notify(int subjectId) = 0;
};
