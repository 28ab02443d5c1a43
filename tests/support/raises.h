// One check for "this call raises this error with this message", for every test suite.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

// Success when Action raises an E whose message is Message; otherwise a failure that says what
// happened instead (nothing raised, another message, another exception).
template <typename E, typename F>
testing::AssertionResult Raises(F&& Action, const std::string& Message) {
  try {
    Action();
  } catch (const E& e) {
    if (e.what() == Message) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "raised \"" << e.what() << "\", expected \"" << Message
                                       << "\"";
  } catch (const std::exception& e) {
    return testing::AssertionFailure() << "raised another exception: \"" << e.what() << "\"";
  }
  return testing::AssertionFailure() << "raised nothing, expected \"" << Message << "\"";
}
