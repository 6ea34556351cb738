#pragma once

#include <functional>
#include <string>

// Shows Message in the application's standard error box: a critical message box
// captioned with the application's title. Returns when the user has closed it.
void ShowErrorBox(const std::string& Message);

// Shows Message in a warning box captioned with the application's title: for what
// the user can put right. A box set with SetErrorBox takes it as an error box's.
void ShowWarningBox(const std::string& Message);

// Replaces what ShowErrorBox does (tests record the messages instead of showing a
// modal box); an empty function brings the message box back. Returns the one before.
using TErrorBox = std::function<void(const std::string& Message)>;
TErrorBox SetErrorBox(TErrorBox Box);

// Asks Message in a question box captioned with the application's title, with the
// buttons Yes (the default, taken by Return) and No (taken by Esc). True for Yes.
bool ShowQuestionBox(const std::string& Message, const std::string& Yes, const std::string& No);

// Replaces what ShowQuestionBox does (tests answer instead of a user); an empty
// function brings the question box back. Returns the one before.
using TQuestionBox = std::function<bool(const std::string& Message)>;
TQuestionBox SetQuestionBox(TQuestionBox Box);
