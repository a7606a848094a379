// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/about_window.h"

#include "about/contact.h"
#include "window/centring.h"
#include "window/fixed_size.h"
#include "window/fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <array>

namespace {

// Shows a small fixed-size About window with a drawn picture, a few lines of text and three
// clickable labels. The constructor makes the controls first, then fills in the remaining text,
// hands the finished texts to the screen reader description and centres the window. Left clicks on
// the contact labels arrive through an event filter and become a mail link, a clipboard copy or a
// web link. Closing, whether by the user or because the opener is destroyed, enables the disabled
// window again and then passes the focus back.
constexpr QSize ClientSize(197, 114);

QLabel* makeLabel(QWidget* parent, const char* name, QRect geometry, const QFont& font, const QString& text = {})
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    // Plain text keeps Qt from reading a label's content as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(text);
    return label;
}

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb GridGrey = qRgb(200, 200, 200);
constexpr QRgb CrossGrey = qRgb(64, 64, 64);
constexpr QRgb SquareGrey = qRgb(136, 136, 136);

// Marks of a 5 x 5 cell interior, one string per pixel row.
constexpr std::array<const char*, 5> CrossMark{"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};
constexpr std::array<const char*, 5> SquareMark{".###.", "#...#", "#...#", "#...#", ".###."};

// Sets only the '#' pixels and leaves the background elsewhere. The offset 2 skips the grid line
// at 1: column 0 covers pixels 2 to 6, column 4 covers 26 to 30, just short of the line at 31.
void drawMark(QImage& image, int column, int row, const std::array<const char*, 5>& mark, QRgb colour)
{
    const int left = 2 + column * 6;
    const int top = 2 + row * 6;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (mark[std::size_t(y)][x] == '#')
                image.setPixel(left + x, top + y, colour);
}

} // namespace

QImage makeAboutPicture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(White);
    // A grid of 5 x 5 cells, six pixels apart, with lines at 1, 7, ..., 31.
    for (int line = 1; line < 32; line += 6)
        for (int i = 1; i < 32; ++i) {
            image.setPixel(line, i, GridGrey);
            image.setPixel(i, line, GridGrey);
        }
    // Crosses fill the diagonal from (0, 0) to (4, 4); the squares below keep off it, so no mark
    // overdraws another.
    for (int cell = 0; cell < 5; ++cell)
        drawMark(image, cell, cell, CrossMark, CrossGrey);
    for (const QPoint cell : {QPoint(1, 0), QPoint(3, 2), QPoint(0, 3), QPoint(2, 4)})
        drawMark(image, cell.x(), cell.y(), SquareMark, SquareGrey);
    return image;
}

AboutWindow::AboutWindow(QWidget* opener, QWidget* disabledWindow)
    : QWidget(nullptr)
    , openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , opener(opener)
    , disabledWindow(disabledWindow)
{
    // Qt deletes the window once a close is accepted, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its last game window, not with this one.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A tool window: a thin caption with a close box only, and no taskbar button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Om..."));
    setFixedWindowSize(*this, ClientSize);
    setFont(aboutFont());
    createControls();
    if (opener)
        connect(opener, &QObject::destroyed, this, [this](QObject* gone) {
            // The window being destroyed may be the disabled one; it needs no enabling.
            if (this->disabledWindow == gone)
                this->disabledWindow = nullptr;
            // This runs closeEvent at once, so disabledWindow has to be cleared before it.
            close();
        });
    Load();
}

void AboutWindow::createControls()
{
    pctBild = new QLabel(this);
    pctBild->setObjectName(QStringLiteral("pctBild"));
    pctBild->setGeometry(2, 4, 32, 32);
    pctBild->setPixmap(QPixmap::fromImage(makeAboutPicture()));
    lblRubrik = makeLabel(this, "lblRubrik", QRect(36, 4, 71, 13), aboutFont(true), QStringLiteral("Plintra"));
    // Stays empty until Load sets its two lines.
    lblText = makeLabel(this, "lblText", QRect(36, 18, 155, 25), windowFont());
    lblICQ = makeLabel(this, "lblICQ", QRect(36, 48, 113, 15), aboutFont(),
                       QStringLiteral("ICQ: ") + Contact::messengerNumber.toString());
    lblEpost = makeLabel(this, "lblEpost", QRect(36, 64, 126, 13), aboutFont(false, true), Contact::mailAddress.toString());
    lblWeb = makeLabel(this, "lblWeb", QRect(36, 80, 106, 13), aboutFont(false, true), Contact::webAddress.toString());
    // A QLabel has no click signal, so the window watches the labels' mouse events itself.
    for (QLabel* label : {lblICQ, lblEpost, lblWeb})
        label->installEventFilter(this);
}

void AboutWindow::Load()
{
    // Must come before describeForReader, which joins the labels' texts as they are at that
    // moment.
    lblText->setText(QStringLiteral("Spela plintra över internet!\n") + Contact::creditLine.toString());
    describeForReader();
    centreNowAndOnFirstShow(*this, [this]() -> const QScreen* { return opener ? opener->screen() : nullptr; });
}

// Gives null when none is open. A closed window can stay in the top-level list until its deferred
// deletion, hence the test of closing.
AboutWindow* AboutWindow::openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<AboutWindow*>(widget); about && !about->closing)
            return about;
    return nullptr;
}

void AboutWindow::closeEvent(QCloseEvent* event)
{
    closing = true;
    // Enabled before the focus moves, since a disabled window cannot take it.
    if (disabledWindow)
        disabledWindow->setEnabled(true);
    giveFocusBack();
    event->accept();
}

// A click counts on release, and only inside the label: letting go at x = 130 on the 126 pixel
// wide lblEpost does nothing. The event is passed on either way.
bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (watched == lblEpost)
                lblEpostClick();
            else if (watched == lblICQ)
                lblICQClick();
            else if (watched == lblWeb)
                lblWebClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::lblEpostClick()
{
    openUrl(QUrl(QStringLiteral("mailto:") + lblEpost->text()));
}

void AboutWindow::lblICQClick()
{
    // Copies the bare number, without the "ICQ: " that the label shows.
    QGuiApplication::clipboard()->setText(Contact::messengerNumber.toString());
}

void AboutWindow::lblWebClick()
{
    openUrl(QUrl(lblWeb->text()));
}
