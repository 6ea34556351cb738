#include "MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>

#include "ErrorBox.h"
#include "LongLineMemo.h"
#include "MarkupText.h"
#include "Messages.h"
#include "ModuleState.h"
#include "QtFont.h"
#include "Utils.h"

std::string DataFileName = DataFileNameFor(ExeBaseName());

namespace {

// Hands the events of the objects it watches to a function; true takes the event.
class TEventHook : public QObject {
 public:
  TEventHook(QObject* Owner, std::function<bool(QObject*, QEvent*)> Handler)
      : QObject(Owner), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override { return FHandler(Watched, Event); }

 private:
  std::function<bool(QObject*, QEvent*)> FHandler;
};

template <typename T>
T* Named(T* Component, const char* Name) {
  Component->setObjectName(Name);
  return Component;
}

const char* const SpinNames[8] = {"Spin01", "Spin02", "Spin03", "Spin04",
                                  "Spin05", "Spin06", "Spin07", "Spin08"};
const char* const LabelNames[8] = {"Lbl01", "Lbl02", "Lbl03", "Lbl04",
                                   "Lbl05", "Lbl06", "Lbl07", "Lbl08"};
const char* const LabelCaptions[8] = {
    "(,)の幅",
    "Nodeと+-*の隙間",
    "Nodeと/の縦の隙間",
    "Nodeと/の横幅の余分",
    "Nodeと(,)の横の隙間",
    "Nodeと(,)の縦の隙間(未実装)",
    "Nodeと√の隙間",
    "ルートのひげの基本長",
};

TMemo* NewMemo(QWidget* Parent, const char* Name) {
  auto* Memo = Named(new TLongLineMemo(Parent), Name);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return Memo;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const char* Caption, QRect Place) {
  auto* Button = Named(new QPushButton(Caption, Parent), Name);
  Button->setGeometry(Place);
  return Button;
}

}  // namespace

std::int32_t CaretLineIndex(const QPlainTextEdit& Memo) {
  const int Start = Memo.textCursor().selectionStart();
  return Memo.document()->findBlock(Start).blockNumber();
}

// --- TMainForm ---

TMainForm::TMainForm(QWidget* Parent) : TBaseForm(Parent), FTextKeeper(DataFileName) {
  CreateComponents();
  CreateParts();
  ConnectHandlers();
  CreateShortcuts();
  Create();
}

TMainForm::~TMainForm() {
  Destroy();
  // The components outlive this part of the window: they must not call it any more.
  delete FMem1Hook;
  delete FPB1Hook;
  Mem1->OnClick = nullptr;
  Mem1->OnChange = nullptr;
}

void TMainForm::CreateComponents() {
  setObjectName("MainForm");
  setWindowTitle("MainForm");
  QFont WindowFont("ＭＳ ゴシック");
  WindowFont.setPixelSize(13);
  setFont(WindowFont);
  // Place and size are the window's outer ones, its frame included, as far as the
  // window system tells the frame before the window is shown.
  create();
  const QMargins Frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const int FrameWidth = Frame.left() + Frame.right();
  const int FrameHeight = Frame.top() + Frame.bottom();
  setGeometry(359 + Frame.left(), 449 + Frame.top(), 303 - FrameWidth, 300 - FrameHeight);
  setMinimumSize(300 - FrameWidth, 300 - FrameHeight);

  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);

  Pnl1 = Named(new QFrame(this), "Pnl1");
  Pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Pnl1->setFixedHeight(41);
  AddComponent(Pnl1);
  BitBtn2 = NewButton(Pnl1, "BitBtn2", "フォント", QRect(8, 8, 75, 25));
  AddComponent(BitBtn2);
  BitBtn3 = NewButton(Pnl1, "BitBtn3", "コピー", QRect(88, 8, 75, 25));
  AddComponent(BitBtn3);
  BitBtn4 = NewButton(Pnl1, "BitBtn4", "メニュー", QRect(168, 8, 75, 25));
  AddComponent(BitBtn4);
  Column->addWidget(Pnl1);

  Page = Named(new TPageControl(this), "Page");
  AddComponent(Page);
  Column->addWidget(Page, 1);
  CreateMainPage();
  CreateConfPage();
  Page->setCurrentIndex(0);

  FontDialog1 = Named(new TFontDialog(this), "FontDialog1");
  AddComponent(FontDialog1);

  setTabOrder(BitBtn2, BitBtn3);
  setTabOrder(BitBtn3, BitBtn4);
  QWidget* Previous = Spin01;
  for (QWidget* Next : std::initializer_list<QWidget*>{Spin02, Spin03, Spin04, Spin05, Spin06,
                                                       Spin07, Spin08, BitBtn1}) {
    setTabOrder(Previous, Next);
    Previous = Next;
  }
}

void TMainForm::CreateMainPage() {
  Tab1 = Named(new QWidget, "Tab1");
  Page->addTab(Tab1, "MAIN");
  AddComponent(Tab1);
  auto* Column = new QVBoxLayout(Tab1);
  Column->setContentsMargins(0, 0, 0, 0);

  // The splitter holds the formula box above the result pages; dragging its handle
  // trades the height of one against the other.
  SP1 = Named(new QSplitter(Qt::Vertical, Tab1), "SP1");
  SP1->setHandleWidth(5);
  SP1->setChildrenCollapsible(false);
  SP1->setOpaqueResize(true);
  Column->addWidget(SP1);

  Mem1 = NewMemo(SP1, "Mem1");
  Mem1->setAccessibleName("数式");
  AddComponent(Mem1);
  AddComponent(SP1);

  Page12 = Named(new TPageControl(SP1), "Page12");
  AddComponent(Page12);
  Tab11 = Named(new QWidget, "Tab11");
  Page12->addTab(Tab11, "BMP");
  AddComponent(Tab11);
  auto* Tab11Column = new QVBoxLayout(Tab11);
  Tab11Column->setContentsMargins(0, 0, 0, 0);
  PB1 = Named(new TPaintBox(Tab11), "PB1");
  Tab11Column->addWidget(PB1);
  AddComponent(PB1);

  Tab12 = Named(new QWidget, "Tab12");
  Page12->addTab(Tab12, "STR");
  AddComponent(Tab12);
  auto* Tab12Column = new QVBoxLayout(Tab12);
  Tab12Column->setContentsMargins(0, 0, 0, 0);
  Mem2 = NewMemo(Tab12, "Mem2");
  Mem2->setAccessibleName("線形テキスト");
  Tab12Column->addWidget(Mem2);
  AddComponent(Mem2);
  Page12->setCurrentIndex(0);

  SP1->addWidget(Mem1);
  SP1->addWidget(Page12);
  SP1->setStretchFactor(0, 0);
  SP1->setStretchFactor(1, 1);
  SP1->setSizes({81, 118});
}

void TMainForm::CreateConfPage() {
  Tab2 = Named(new QWidget, "Tab2");
  Page->addTab(Tab2, "CONF");
  AddComponent(Tab2);
  TSpinEdit** SpinFields[8] = {&Spin01, &Spin02, &Spin03, &Spin04,
                               &Spin05, &Spin06, &Spin07, &Spin08};
  QLabel** LabelFields[8] = {&Lbl01, &Lbl02, &Lbl03, &Lbl04, &Lbl05, &Lbl06, &Lbl07, &Lbl08};
  for (int K = 0; K < 8; ++K) {
    TSpinEdit* Spin = Named(new TSpinEdit(Tab2), SpinNames[K]);
    Spin->setRange(0, 50);
    Spin->setSingleStep(1);
    Spin->SetValue(5);
    Spin->setGeometry(8, 8 + 24 * K, 49, 22);
    AddComponent(*SpinFields[K] = Spin);
    QLabel* Label = Named(new QLabel(LabelCaptions[K], Tab2), LabelNames[K]);
    Label->move(64, 16 + 24 * K);
    Label->adjustSize();
    Label->setBuddy(Spin);  // also the spin edit's accessible name
    AddComponent(*LabelFields[K] = Label);
  }
  BitBtn1 = NewButton(Tab2, "BitBtn1", "設定", QRect(208, 176, 75, 25));
  AddComponent(BitBtn1);
}

void TMainForm::CreateParts() {
  View.Attach(*PB1);
  Pictures = std::make_unique<TMainPictures>(
      *this, View, [this] { return CurrentLine(); }, [this] { RenderCurrentLine(); });
}

void TMainForm::ConnectHandlers() {
  connect(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TMainForm::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TMainForm::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TMainForm::BitBtn4Click);
  FMem1Hook = new TEventHook(
      this, [this](QObject* Watched, QEvent* Event) { return Mem1Event(Watched, Event); });
  Mem1->installEventFilter(FMem1Hook);
  Mem1->OnClick = [this] { Mem1Click(); };
  Mem1->OnChange = [this] { Mem1Change(); };
  FPB1Hook = new TEventHook(
      this, [this](QObject* Watched, QEvent* Event) { return PB1Event(Watched, Event); });
  PB1->installEventFilter(FPB1Hook);
  // Every change of Mem2's text; the window's own, by the render, clears it again.
  connect(Mem2->document(), &QTextDocument::contentsChanged, this, [this] { FMem2Edited = true; });
  // Paced by the text keeper: soon after a pause, and within a bound however the
  // typing goes on.
  FJournalTimer = new QTimer(this);
  FJournalTimer->setSingleShot(true);
  connect(Mem1->document(), &QTextDocument::contentsChanged, this,
          [this] { FJournalTimer->start(FTextKeeper.JournalDelay()); });
  connect(FJournalTimer, &QTimer::timeout, this, [this] {
    // A text that a close left safe (in a rescue file, say) needs no journal.
    if (const std::string Text = Mem1Text(); Text != FTextSafeAtClose)
      if (const std::string Message = FTextKeeper.UpdateJournal(Text); !Message.empty())
        ShowErrorBox(Message);
  });
}

// Window-wide keys for the buttons and for closing, named in the buttons' tooltips.
// Ctrl+Shift+C is no key of the edit boxes, which keep Ctrl+C and Ctrl+V for text.
void TMainForm::CreateShortcuts() {
  const auto Add = [this](const char* Keys, auto Handler, QPushButton* Button, const char* Tip) {
    auto* Shortcut = new QShortcut(QKeySequence(Keys), this);
    connect(Shortcut, &QShortcut::activated, this, Handler);
    if (Button)
      Button->setToolTip(
          QString("%1 (%2)").arg(Tip, Shortcut->key().toString(QKeySequence::NativeText)));
  };
  Add("Ctrl+Shift+C", &TMainForm::BitBtn3Click, BitBtn3, "数式の画像をコピー");
  Add("Ctrl+Shift+F", &TMainForm::BitBtn2Click, BitBtn2, "フォントを選ぶ");
  Add("Ctrl+Q", &QWidget::close, nullptr, "");  // as Esc: closing saves
  // The menu key is the window's own (TBaseForm), no shortcut.
  BitBtn4->setToolTip(QString("ウィンドウのメニュー (%1)")
                          .arg(QKeySequence(Qt::Key_Menu).toString(QKeySequence::NativeText)));
}

bool TMainForm::Mem1Event(QObject* Watched, QEvent* Event) {
  // A key held down repeats its press; it is released once.
  if (Watched == Mem1 && Event->type() == QEvent::KeyRelease &&
      !static_cast<QKeyEvent*>(Event)->isAutoRepeat())
    Mem1KeyUp();
  return false;
}

bool TMainForm::PB1Event(QObject* Watched, QEvent* Event) {
  if (Watched != PB1) return false;
  if (Event->type() == QEvent::Resize) {
    if (!View.SharpView().isNull()) View.UpdateSharpView(CurrentLine());
    return false;
  }
  return Pictures->PaintBoxEvent(PB1, Event);
}

std::array<TSpinEdit*, 8> TMainForm::Spins() const {
  return {Spin01, Spin02, Spin03, Spin04, Spin05, Spin06, Spin07, Spin08};
}

void TMainForm::FormCreate() {
  TBaseForm::FormCreate();
  View.CreateSurface(FromQFont(font()));
  Pictures->AddMenuItems(*SystemMenu(), SystemMenu()->findChild<QAction*>("ProgramItems"));
  AddCopyAsTextItems();
}

// The two entries go right after "SVG としてコピー" when the menu has it, else
// before the program's commands, which still end the menu.
void TMainForm::AddCopyAsTextItems() {
  QMenu* Menu = SystemMenu();
  QAction* Before = Menu->findChild<QAction*>("ProgramItems");
  const QList<QAction*> Items = Menu->actions();
  if (const qsizetype Svg = Items.indexOf(Menu->findChild<QAction*>("CopySvg")); Svg >= 0)
    Before = Items.value(Svg + 1);
  for (auto [Text, Handler] : {std::pair{"LaTeX としてコピー", &TMainForm::CopyLatexItemClick},
                               std::pair{"MathML としてコピー", &TMainForm::CopyMathMLItemClick}}) {
    auto* Item = new QAction(QString::fromUtf8(Text), Menu);
    connect(Item, &QAction::triggered, this, Handler);
    Menu->insertAction(Before, Item);
  }
}

void TMainForm::FormShow() {
  TBaseForm::FormShow();
  // The window is there to type formulas: the first keys go to them, whatever
  // control comes first in the tab order.
  Mem1->setFocus();
  try {
    if (std::optional<std::string> Text = FTextKeeper.Load())
      Mem1->SetText(QString::fromStdString(*Text));
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
    // What a crash left is offered all the same, before typing could replace it.
    OfferJournal();
    return;
  }
  OfferJournal();
  ApplyLayoutSettings();
}

void TMainForm::OfferJournal() {
  const std::optional<std::string> Left = FTextKeeper.JournalLeftBehind();
  if (!Left) return;
  std::string Folder;
  try {
    Folder = UserDataFolder(false);
  } catch (const TFileError&) {
  }
  FAskingAboutJournal = true;
  const bool Restore = ShowQuestionBox(
      JournalOfferText(FTextKeeper.Journal().DataFilePath(), Folder,
                       FTextKeeper.DataFileChangedSinceJournal(), FTextKeeper.JournalsKeptAside()),
      RestoreJournalText(), KeepJournalAsideText());
  FAskingAboutJournal = false;
  if (FCloseAfterQuestion) {
    // A signal closed the box: no answer was given, the journal stays for the next
    // start, and the window closes as at any other time.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  std::string Message;
  if (Restore) {
    Mem1->SetText(QString::fromStdString(*Left));
    Message = FTextKeeper.Restored(*Left);
  } else {
    Message = FTextKeeper.KeepAside(*Left);
  }
  if (!Message.empty()) ShowErrorBox(Message);
}

TTextSafety TMainForm::SaveText(bool CanStayOpen) {
  const std::string Text = Mem1Text();
  const TSaveResult Result = FTextKeeper.Save(Text);
  if (Result.Safety != TTextSafety::Nowhere) {
    // Before any box: its event loop must not write a journal of the saved text.
    FTextSafeAtClose = Text;
    FJournalTimer->stop();
  }
  if (Result.Message.empty()) return Result.Safety;
  if (Result.Safety != TTextSafety::Nowhere) IniFile.reset();
  ShowErrorBox(Result.Safety == TTextSafety::Nowhere && CanStayOpen ? StaysOpenText(Result.Message)
                                                                    : Result.Message);
  return Result.Safety;
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  // Only a signal closes the window while the question, modal, is open
  // (TSignalCloser closes the box first): the window closes once the box has gone.
  if (FAskingAboutJournal) {
    FCloseAfterQuestion = true;
    Event->ignore();
    return;
  }
  if (FTextSafeAtClose != Mem1Text() && SaveText(true) == TTextSafety::Nowhere) {
    Event->ignore();
    return;
  }
  TBaseForm::closeEvent(Event);
}

void TMainForm::FormDestroy() {
  if (FTextSafeAtClose != Mem1Text() && SaveText(false) == TTextSafety::Nowhere) {
    // The settings stay as they were on the disk when the text could not be saved.
    IniFile.reset();
  }
  Surface.reset();
  Pictures->RemoveDragFolder();
  TBaseForm::FormDestroy();
}

void TMainForm::RestoreOwnSettings() { Pictures->ReadChoices(IniFile.get()); }

void TMainForm::SaveOwnSettings() { Pictures->WriteChoices(IniFile.get()); }

void TMainForm::ProgramFolderNotOpened(const std::string& Folder) {
  ShowErrorBox(CannotOpenFolderText(Folder));
}

void TMainForm::FilesReceived() { TakeDroppedPictures(); }

void TMainForm::TakeDroppedPictures() {
  // A drag of our own picture that ends on this window is no new formula.
  if (!Dropping || Pictures->Dragging()) return;
  const std::vector<std::string> Formulas = TMainPictures::FormulasIn(FileList);
  if (Formulas.empty()) return;
  QTextCursor Cursor = Mem1->textCursor();
  Cursor.setPosition(Mem1->document()->findBlockByNumber(CaretLineIndex(*Mem1)).position());
  for (const std::string& Formula : Formulas) {
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Cursor.insertBlock();
    Cursor.insertText(QString::fromStdString(Formula));
  }
  Mem1->setTextCursor(Cursor);
  RenderCurrentLine();
}

std::string TMainForm::Mem1Text() const {
  QString Text = Mem1->document()->toRawText();
  Text.replace(QChar::ParagraphSeparator, u'\n');
  Text.replace(QChar::LineSeparator, u'\n');
  return Text.toStdString();
}

std::string TMainForm::CurrentLine() const {
  QTextBlock Line = Mem1->document()->findBlockByNumber(CaretLineIndex(*Mem1));
  return Line.text().toStdString();
}

void TMainForm::RenderCurrentLine() {
  // Compared as it stands in Mem1, made UTF-8 only for a render.
  View.Render(Mem1->document()->findBlockByNumber(CaretLineIndex(*Mem1)).text());
  const QString& LinearText = View.LinearText();
  // Setting a text lays it out again, as costly as the render on a long line:
  // only a text that differs from what is shown (a user's edit included) is set.
  if (PB1->accessibleName() != LinearText) PB1->setAccessibleName(LinearText);
  if (FMem2Edited || FMem2Text != LinearText) {
    Mem2->SetText(LinearText);
    FMem2Text = LinearText;
    FMem2Edited = false;
  }
}

void TMainForm::ApplyLayoutSettings() {
  View.Params = {Spin01->Value(), Spin02->Value(), Spin03->Value(), Spin04->Value(),
                 Spin05->Value(), Spin06->Value(), Spin07->Value(), Spin08->Value()};
  // The typesetter's LayoutParams tell what the window typesets with.
  const TLayoutParams& P = View.Params;
  SetLayoutParams(P.ParenWidth, P.OperatorGap, P.FractionGap, P.FractionOverhang, P.ParenGapX,
                  P.ParenGapY, P.RootGap, P.RootTick);
  RenderCurrentLine();
}

void TMainForm::Mem1KeyUp() { RenderCurrentLine(); }

void TMainForm::Mem1Click() { RenderCurrentLine(); }

void TMainForm::Mem1Change() { RenderCurrentLine(); }

void TMainForm::BitBtn1Click() { ApplyLayoutSettings(); }

void TMainForm::BitBtn2Click() {
  FontDialog1->Font = Surface->Canvas().Font;
  if (!FontDialog1->Execute(this)) return;
  Surface->Canvas().Font = FontDialog1->Font;
  Pictures->FontChosen();
  RenderCurrentLine();
}

void TMainForm::BitBtn3Click() { Pictures->CopyPicture(); }

// Under the button, as a menu button's menu opens.
void TMainForm::BitBtn4Click() {
  SystemMenu()->popup(BitBtn4->mapToGlobal(QPoint(0, BitBtn4->height())));
}

void TMainForm::CopyLatexItemClick() {
  const std::string Latex = LineToLatex(CurrentLine());
  if (!Latex.empty()) QApplication::clipboard()->setText(QString::fromStdString(Latex));
}

void TMainForm::CopyMathMLItemClick() {
  const std::string MathML = LineToMathML(CurrentLine());
  if (MathML.empty()) return;
  auto* Data = new QMimeData;
  Data->setData(QStringLiteral("application/mathml+xml"), QByteArray::fromStdString(MathML));
  Data->setText(QString::fromStdString(MathML));
  QApplication::clipboard()->setMimeData(Data);
}
