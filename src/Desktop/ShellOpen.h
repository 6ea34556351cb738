#pragma once

#include <QUrl>
#include <functional>
#include <string>

// The desktop's open action for a file, folder or web address; true when accepted.
// An existing file or folder is opened by its absolute local-file address; any
// other text only when it is an http, https or mailto address. Nothing goes
// through a shell and nothing reaches the opener as an option. Parameters is
// accepted for callers' sake and not passed on: the desktop's open action takes
// none. Shows nothing.
bool ShellOpen(const std::string& FileName, const std::string& Parameters);

// What ShellOpen hands its address to; the desktop's open action
// (QDesktopServices::openUrl) unless replaced. True when the request was taken.
using TUrlOpener = std::function<bool(const QUrl&)>;

// Replaces the opener (an empty one restores the desktop's) and returns the
// one it replaces. For tests.
TUrlOpener SetUrlOpener(TUrlOpener Opener);
