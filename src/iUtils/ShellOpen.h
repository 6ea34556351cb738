#pragma once

#include <QUrl>
#include <functional>

// What ShellOpen hands its address to; the desktop's open action
// (QDesktopServices::openUrl) unless replaced. True when the request was taken.
using TUrlOpener = std::function<bool(const QUrl&)>;

// Replaces the opener (an empty one restores the desktop's) and returns the
// one it replaces. For tests.
TUrlOpener SetUrlOpener(TUrlOpener Opener);
