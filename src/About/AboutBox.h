#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// The program's web address, shown and opened by the About box.
inline constexpr const char* QuorvelWebAddress = "https://quorvel.example.org/";

// The small box captioned "バージョン情報": the program's base name, three memory
// lines refreshed on every show, and the web address as a link. The program makes
// one, hidden, at start and shows it modally with exec(); Esc or the close button
// hides it again, and the next show puts it where it was.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* Parent = nullptr);

  QFrame* pnlHeader;
  QLabel* Label1;  // physical memory
  QLabel* Label2;  // page file (swap)
  QLabel* LblURL;
  QLabel* Image1;
  QFrame* Panel1;
  QLabel* lblCopy;
  QLabel* Label5;  // the program's heap

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateComponents();
  void FormCreate();
  void FormShow();
  void FormKeyDown(int Key);
  void LblURLClick();
};
