#include "app/about_box.h"

#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <memory>
#include <span>

#include "app/about_controls.h"
#include "app/application.h"
#include "app/bulb_bitmaps.h"
#include "app/dialogs.h"
#include "app/list_box.h"
#include "app/readable_colours.h"

namespace quarlin::app {

// Written in the shape of the code the generator writes for a form: the window, then every
// control created, parented and named, its bounds, its other settings one by one.
void ShowAbout(Dialogs& dialogs) {
  // The bytes of a constant array in a new buffer, positioned at its start.
  const auto HexToStream = [](std::span<const unsigned char> HexArray) {
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    for (const unsigned char byte : HexArray) stream->putChar(static_cast<char>(byte));
    stream->seek(0);
    return stream;
  };
  std::unique_ptr<QBuffer> MStream;
  const auto textPalette = [](QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
  };
  const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
  const QColor window = QGuiApplication::palette().color(QPalette::Window);

  // Owned by nobody but this function: no parent window.
  auto Form = std::make_unique<QDialog>();
  Form->setGeometry(143, 14, 351, 191);
  // Short enough for the title bar of a window this narrow, beside its buttons.
  Form->setWindowTitle(QStringLiteral("Delphi Quarlin by the Quarlin team"));
  textPalette(Form.get(), windowText);
  Form->setFont(PixelFont(QStringLiteral("System"), 13, QFont::SansSerif));
  // Pixels per inch: the sizes here are pixels already.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    Form->move(screen->availableGeometry().center() - Form->rect().center());

  auto* SpeedButton1 = new TSpeedButton(Form.get());
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(26, 8, 25, 25);
  MStream = HexToStream(kLitBulb);
  SpeedButton1->LoadGlyph(*MStream);
  MStream.reset();
  SpeedButton1->SetNumGlyphs(2);

  auto* SpeedButton2 = new TSpeedButton(Form.get());
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(2, 8, 25, 25);
  MStream = HexToStream(kUnlitBulb);
  SpeedButton2->LoadGlyph(*MStream);
  MStream.reset();
  SpeedButton2->SetNumGlyphs(2);

  auto* Label1 = new QLabel(Form.get());
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(55, 13, 253, 16);
  Label1->setText(QStringLiteral("Forms become code, line by line."));
  // Navy, or a colour near it that reads on a dark theme's window.
  textPalette(Label1, Readable(QColor(0x00, 0x00, 0x80), window, windowText));
  Label1->setFont(PixelFont(QStringLiteral("Bookman Old Style"), 13, QFont::Serif, true, true));
  Label1->adjustSize();

  auto* Outline1 = new TOutline(Form.get());
  Outline1->setObjectName(QStringLiteral("Outline1"));
  Outline1->setGeometry(144, 37, 197, 124);
  Outline1->AddLine(QStringLiteral("Delphi Tools"));
  Outline1->AddLine(QStringLiteral("\tDelphi Quarlin"));
  Outline1->AddLine(QStringLiteral("\tquarlin convert"));
  Outline1->AddLine(QStringLiteral("Inside Quarlin"));
  Outline1->AddLine(QStringLiteral("\tForm file reader"));
  Outline1->AddLine(QStringLiteral("\tCode generator"));
  Outline1->AddLine(QStringLiteral("\tUnit writer"));
  Outline1->SetItemHeight(16);
  QFont outlineFont = PixelFont(QStringLiteral("Arial Black"), 13, QFont::SansSerif);
  outlineFont.setWeight(QFont::Black);
  Outline1->setFont(outlineFont);
  textPalette(Outline1, windowText);
  Outline1->SetItemSeparator(QStringLiteral("\\"));

  auto* ListBox1 = new QListWidget(Form.get());
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(2, 36, 137, 125);
  ListBox1->setFont(PixelFont(QStringLiteral("Times New Roman"), 13, QFont::Serif));
  textPalette(ListBox1, windowText);
  ListBox1->setItemDelegate(new ItemHeightDelegate(15, ListBox1));
  ListBox1->addItem(QStringLiteral("This Form is created"));
  ListBox1->addItem(QStringLiteral("completely on the fly."));
  ListBox1->addItem(QStringLiteral("There is NO DFM file."));
  ListBox1->addItem(QStringLiteral("Even these lines were"));
  ListBox1->addItem(QStringLiteral("parsed automatically"));
  ListBox1->addItem(QStringLiteral("by this program."));
  QWidget::setTabOrder(Outline1, ListBox1);

  dialogs.ShowModal(*Form);
}

}  // namespace quarlin::app
