#include "AboutBox.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <string>

#include "MemoryStatus.h"
#include "ShellOpen.h"
#include "Utils.h"

namespace {

// Every line of the box is this many characters wide, so that in the monospaced
// font the labels line up on the left and the values on the right.
constexpr int LineWidth = 26;
constexpr int AlignRight = 3;  // PadText's mode
// The lightest link colour that still reads on the white box; a lighter one (a dark
// theme's) gives way to the hot-track blue of the classic desktop.
constexpr int LightestLink = 140;
constexpr QColor HotLight(0, 102, 204);

QFont PixelFont(const char* Face, int PixelHeight) {
  QFont Font(QString::fromUtf8(Face));
  Font.setPixelSize(PixelHeight);
  return Font;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, Qt::Alignment Alignment) {
  auto* Label = new QLabel(Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setAlignment(Alignment | Qt::AlignVCenter);
  return Label;
}

QFrame* MakePanel(QWidget* Parent, const char* Name) {
  auto* Panel = new QFrame(Parent);
  Panel->setObjectName(QString::fromLatin1(Name));
  Panel->setFrameShape(QFrame::NoFrame);
  return Panel;
}

QString MemoryLine(const char* Label, const std::string& Value) {
  return QString::fromStdString(PadText(Label, Value, LineWidth, AlignRight));
}

}  // namespace

TAboutBox::TAboutBox(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  CreateComponents();
  FormCreate();
}

void TAboutBox::CreateComponents() {
  setFixedSize(286, 143);
  QPalette White = palette();
  White.setColor(QPalette::Window, Qt::white);
  // Dark text whatever the theme: a dark theme's light text would not read on white.
  White.setColor(QPalette::WindowText, Qt::black);
  setPalette(White);
  setAutoFillBackground(true);
  setFont(PixelFont("Courier New", 13));

  Q_INIT_RESOURCE(About);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap(QStringLiteral(":/About/emblem.png")));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setFixedWidth(67);

  pnlHeader = MakePanel(this, "pnlHeader");
  Panel1 = MakePanel(pnlHeader, "Panel1");
  Panel1->setFixedHeight(40);
  lblCopy = MakeLabel(Panel1, "lblCopy", Qt::AlignLeft);
  lblCopy->setFont(PixelFont("Courier New", 19));
  Label1 = MakeLabel(pnlHeader, "Label1", Qt::AlignRight);
  Label2 = MakeLabel(pnlHeader, "Label2", Qt::AlignRight);
  Label5 = MakeLabel(pnlHeader, "Label5", Qt::AlignRight);
  for (QLabel* Line : {Label1, Label2, Label5}) Line->setFixedHeight(20);

  LblURL = MakeLabel(pnlHeader, "LblURL", Qt::AlignHCenter);
  QFont LinkFont = PixelFont("ＭＳ ゴシック", 11);
  LinkFont.setUnderline(true);
  LblURL->setFont(LinkFont);
  QPalette Link = LblURL->palette();
  QColor LinkColor = Link.color(QPalette::Link);
  if (LinkColor.lightness() > LightestLink) LinkColor = HotLight;
  Link.setColor(QPalette::WindowText, LinkColor);
  LblURL->setPalette(Link);
  LblURL->setCursor(Qt::PointingHandCursor);
  LblURL->setText(QString::fromLatin1(QuorvelWebAddress));
  LblURL->installEventFilter(this);

  auto* CopyLayout = new QVBoxLayout(Panel1);
  CopyLayout->setContentsMargins(0, 0, 0, 0);
  CopyLayout->addWidget(lblCopy);

  auto* HeaderLayout = new QVBoxLayout(pnlHeader);
  HeaderLayout->setContentsMargins(5, 5, 5, 5);
  HeaderLayout->setSpacing(0);
  for (QWidget* Part : std::initializer_list<QWidget*>{Panel1, Label1, Label2, Label5})
    HeaderLayout->addWidget(Part);
  HeaderLayout->addWidget(LblURL, 1);

  auto* BoxLayout = new QHBoxLayout(this);
  BoxLayout->setContentsMargins(0, 0, 0, 0);
  BoxLayout->setSpacing(0);
  BoxLayout->addWidget(Image1);
  BoxLayout->addWidget(pnlHeader, 1);
}

void TAboutBox::FormCreate() { lblCopy->setText(QString::fromStdString(ExeBaseName())); }

void TAboutBox::FormShow() {
  const TMemoryStatus Status = QueryMemoryStatus();
  Label1->setText(MemoryLine(
      "PHYSICAL:", FormatByteSize(Status.AvailPhys) + "/" + FormatByteSize(Status.TotalPhys)));
  Label2->setText(MemoryLine("PAGEFILE:", FormatByteSize(Status.AvailPageFile) + "/" +
                                              FormatByteSize(Status.TotalPageFile)));
  Label5->setText(MemoryLine("ALLOCMEMSIZE:", std::to_string(Status.HeapBytes)));
}

void TAboutBox::FormKeyDown(int Key) {
  if (Key == Qt::Key_Escape) close();
}

void TAboutBox::LblURLClick() { ShellOpen(LblURL->text().toStdString(), ""); }

void TAboutBox::showEvent(QShowEvent* Event) {
  // Centred the first time; an explicit move marks the box as placed, so later
  // shows keep the place it had when it was closed.
  if (!testAttribute(Qt::WA_Moved)) {
    QScreen* Screen = QGuiApplication::primaryScreen();
    if (QWidget* Active = QApplication::activeWindow()) Screen = Active->screen();
    if (Screen) {
      QRect Frame = frameGeometry();
      Frame.moveCenter(Screen->availableGeometry().center());
      move(Frame.topLeft());
    }
  }
  // A spontaneous show is the box coming back from being minimized, no new show.
  if (!Event->spontaneous()) FormShow();
  QDialog::showEvent(Event);
}

void TAboutBox::keyPressEvent(QKeyEvent* Event) {
  // Not QDialog's handling: Enter must not close the box, and Esc closes it
  // whatever modifier is held.
  FormKeyDown(Event->key());
}

bool TAboutBox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LblURL && Event->type() == QEvent::MouseButtonRelease) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::LeftButton && LblURL->rect().contains(Mouse->position().toPoint()))
      LblURLClick();
  }
  return QDialog::eventFilter(Watched, Event);
}
