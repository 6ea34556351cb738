// The renderer with the window's settings file draws the window's picture: the copy
// button's picture and quorvel-render --settings=FILE -o, pixel for pixel.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <string>
#include <vector>

#include "MainWindowFixture.h"

namespace {

class TMainRenderSettingsTest : public TMainWindowFixture {
 public:
  // quorvel-render's exit status with Arguments, its output to the file "render.err".
  int Render(const std::vector<std::string>& Arguments) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
      const std::string Err = Folder / "render.err";
      if (!std::freopen(Err.c_str(), "w", stderr)) ::_exit(126);
      std::vector<char*> Argv{const_cast<char*>(QUORVEL_RENDER)};
      for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
      Argv.push_back(nullptr);
      ::execv(QUORVEL_RENDER, Argv.data());
      ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // The copy button's picture of Formula, typed as Mem1's only line.
  QImage CopiedPicture(const std::string& Formula) {
    Form->Mem1->setPlainText(QString::fromStdString(Formula));
    Form->RenderCurrentLine();
    QGuiApplication::clipboard()->clear();
    Form->BitBtn3Click();
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  }
};

// With the settings file's spin values, also those the window holds to its spin
// edits' range or reads as no number, with none at all (the window's first values,
// 5 each, not the renderer's 10,5,5,5,5,5,5,5), and with the font the window keeps.
TEST_F(TMainRenderSettingsTest, TheRendererWithTheWindowsSettingsDrawsTheWindowsPicture) {
  const std::vector<std::string> Formulas = {"(a+b)^2/(c+d)", "|x-y", "-b/(2*a)+|(b^2-4*a*c)"};
  const std::string Settings[] = {
      "",
      "[MainForm]\nSpin01=3\nSpin02=7\nSpin03=2\nSpin04=9\nSpin05=4\nSpin06=1\nSpin07=6\n"
      "Spin08=8\n",
      "[MainForm]\nSpin01=80\nSpin02=-4\nSpin03=abc\nSpin06=12\n",
      // The font the window keeps ("フォントを記憶する" on), colour and style too.
      "[MainForm]\nSpin02=9\n[Pictures]\nKeepFont=1\nFontName=IPAGothic\nFontHeight=24\n"
      "FontStyle=Bold Italic\nFontColor=#1a2b3c\n",
  };
  for (const std::string& Text : Settings) {
    SCOPED_TRACE(Text);
    WriteBytes(SettingsFile(), Text);
    Start();
    for (const std::string& Formula : Formulas) {
      SCOPED_TRACE(Formula);
      const QImage Copied = CopiedPicture(Formula);
      ASSERT_FALSE(Copied.isNull());
      const std::string Png = Folder / "rendered.png";
      ASSERT_EQ(Render({"--settings=" + SettingsFile(), "-o", Png, "--", Formula}), 0)
          << ReadBytes(Folder / "render.err");
      const QImage Rendered =
          QImage(QString::fromStdString(Png)).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(Rendered.size(), Copied.size());
      EXPECT_TRUE(Rendered == Copied);
    }
    Form.reset();
  }
}

}  // namespace
