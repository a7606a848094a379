// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

// frmAbout: the program's name, a small picture, a two-line text and the
// contact entries. Closing it enables the main window again.
//
// It has no parent widget: Qt disables a widget's child windows along with it,
// and the main window is disabled while this one is open. It closes itself
// when the window that opened it goes away.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // `disabledWindow` (may be null) is enabled again when this window closes.
    AboutWindow(QWidget* opener, QWidget* disabledWindow);

    // The About window that is open now, if any.
    static AboutWindow* openWindow();

    QLabel* pctBild = nullptr;
    QLabel* lblRubrik = nullptr;
    QLabel* lblText = nullptr;
    QLabel* lblICQ = nullptr;
    QLabel* lblEpost = nullptr;
    QLabel* lblWeb = nullptr;

    // Hands a URL to the desktop; a test may put its own in its place.
    std::function<void(const QUrl&)> openUrl;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The keyboard and the screen reader (about_reading.cpp): the window takes
    // the focus when it opens, Escape closes it, and it reads as a dialog
    // whose description is its text.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void describeForReader();
    void giveFocusBack();
    void Load();
    void lblEpostClick();
    void lblICQClick();
    void lblWebClick();

    QPointer<QWidget> opener;
    QPointer<QWidget> disabledWindow;
    bool closing = false;
};

// The 32 x 32 picture of the About window: a corner of a board in greys on
// white, with five crosses in a row.
QImage makeAboutPicture();
