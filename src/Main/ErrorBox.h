#pragma once

#include <functional>
#include <string>

// Shows Message in the application's standard error box: a critical message box
// captioned with the application's title. Returns when the user has closed it.
void ShowErrorBox(const std::string& Message);

// Replaces what ShowErrorBox does (tests record the messages instead of showing a
// modal box); an empty function brings the message box back. Returns the one before.
using TErrorBox = std::function<void(const std::string& Message)>;
TErrorBox SetErrorBox(TErrorBox Box);
