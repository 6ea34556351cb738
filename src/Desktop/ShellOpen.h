#pragma once

#include <QUrl>
#include <functional>
#include <string>

class QObject;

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

// ShellOpen, and then Done, on the event loop while Context exists, with whether
// the opening succeeded: false when the address was refused (ShellOpen's false),
// or when the program that opens it could not be started or ended with a failure.
// Where the desktop's open action is the program xdg-open (as Qt's own is on X11
// and Wayland outside a sandbox), it is run here, so that its exit status is
// known: Qt's action tells success once xdg-open has started. It is left running
// when Context ends. The result is ShellOpen's, false only for a refusal.
bool ShellOpen(const std::string& FileName, const std::string& Parameters, QObject& Context,
               std::function<void(bool Opened)> Done);
