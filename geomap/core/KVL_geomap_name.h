// The name that a room's messages quote: Component "Name": reason.
#pragma once

#include <string>

// Where a name lives. A control's name is its widget's object name; its rooms read it there at
// each message, so a control renamed after it was made (by a Designer form, say) is quoted by its
// new name in every room.
class TNameSource {
 public:
  virtual ~TNameSource() = default;
  virtual std::string Name() const = 0;
};

// The name of a room that can also be used without a control (the command-line tool, tests): a
// text of its own, or the control's name read through its source.
class TRoomName {
 public:
  TRoomName() = default;
  // A copy is no room of the control's: it keeps the name as it is now, and may outlive the
  // control whose name it read.
  TRoomName(const TRoomName& Other) : FOwn(Other.Text()) {}
  TRoomName& operator=(const TRoomName& Other) {
    Set(Other.Text());
    return *this;
  }

  std::string Text() const { return FSource ? FSource->Name() : FOwn; }
  // A name of the room's own, in place of any source.
  void Set(const std::string& Name) {
    FOwn = Name;
    FSource = nullptr;
  }
  // The name is Source's from now on; Source must outlive the room.
  void ReadFrom(const TNameSource& Source) { FSource = &Source; }

 private:
  const TNameSource* FSource = nullptr;
  std::string FOwn;
};
