// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/accessibility.h"

#include "board/cell_description.h"
#include "window/announcer.h"
#include "window/board_accessible.h"
#include "window/line_edit_accessible.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

constexpr const char* RoleProperty = "plintraAccessibleRole";

class AccessiblePictureBox : public QAccessibleWidget {
public:
    AccessiblePictureBox(PictureBox* box, QAccessible::Role role)
        : QAccessibleWidget(box, role)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::Button)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (role() == QAccessible::Button && actionName == pressAction())
            emit static_cast<PictureBox*>(widget())->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// The game window, with its popup menu among its children while it is open:
// Qt leaves popups out of the tree, so that a screen reader would find the
// menu's items only through the focus.
class AccessibleGameWindow : public QAccessibleWidget {
public:
    explicit AccessibleGameWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(openMenus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int controls = QAccessibleWidget::childCount();
        if (index < controls)
            return QAccessibleWidget::child(index);
        const QList<QMenu*> menus = openMenus();
        return index - controls < menus.size() ? QAccessible::queryAccessibleInterface(menus[index - controls])
                                               : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int control = QAccessibleWidget::indexOfChild(child);
        if (control >= 0 || !child)
            return control;
        const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleWidget::childCount() + int(menu);
    }

private:
    QList<QMenu*> openMenus() const
    {
        QList<QMenu*> open;
        for (QMenu* menu : widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (menu->isVisible())
                open << menu;
        return open;
    }
};

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(RoleProperty, int(role));
}

QAccessibleInterface* gameAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("MainWindow") && qobject_cast<MainWindow*>(object))
        return new AccessibleGameWindow(static_cast<QWidget*>(object));
    const QVariant role = object ? object->property(RoleProperty) : QVariant();
    if (!role.isValid())
        return nullptr;
    if (className == QLatin1String("QLabel") && qobject_cast<QLabel*>(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
    auto* box = className == QLatin1String("PictureBox") ? qobject_cast<PictureBox*>(object) : nullptr;
    return box ? new AccessiblePictureBox(box, QAccessible::Role(role.toInt())) : nullptr;
}

void MainWindow::nameControls()
{
    QAccessible::installFactory(gameAccessible);
    QAccessible::installFactory(LineEditAccessible::create);
    // The factories key on these; each interface is made by the first
    // accessible name below, and kept.
    boardSpeech = new BoardSpeech(
        pctBild, [this](Cell cell) { return describeCell(cell, game.state().board(cell.x, cell.y)); },
        [this] { return boardCursor; });
    setAccessibleRole(*pctMeny, QAccessible::Button);
    setAccessibleRole(*lblStatus, QAccessible::StatusBar);
    announcer = new Announcer(this);
    pctBild->setAccessibleName(QStringLiteral("Spelplan"));
    pctContainer->setAccessibleName(QStringLiteral("Spelplanens ram"));
    pctMeny->setAccessibleName(QStringLiteral("Meny"));
    txtOutput->setAccessibleName(QStringLiteral("Logg"));
    // Qt makes the log its viewport's focus proxy, so that the viewport too
    // would report the log's focus to a screen reader.
    txtOutput->viewport()->setFocusProxy(nullptr);
    txtInput->setAccessibleName(QStringLiteral("Skriv här"));
    announceStatus();

    boardDescriber = new QTimer(this);
    boardDescriber->setSingleShot(true);
    boardDescriber->setInterval(0);
    connect(boardDescriber, &QTimer::timeout, this, &MainWindow::describeBoard);
    describeBoard();
}

// The status line is the window's status bar, its name the text, so that a
// screen reader's status bar command reads it; each change is announced.
void MainWindow::announceStatus()
{
    const QString text = lblStatus->text();
    const QString name = text.isEmpty() ? QStringLiteral("Status") : QStringLiteral("Status: ") + text;
    if (name != lblStatus->accessibleName()) {
        lblStatus->setAccessibleName(name);
        announce(text);
    }
    describeBoardSoon();
}

void MainWindow::announce(const QString& message)
{
    if (announcer)
        announcer->announce(message);
}

// The log's lines as they come, but not the player's own chat line, just typed.

void MainWindow::announcePartnerStone(Cell cell)
{
    QString where = describeCell(cell, EmptyCell);
    where = where.left(where.indexOf(u':'));
    announce(where.replace(0, 1, where[0].toLower()));
    boardSpeech->cellChanged(cell);
}

// Handlers set the turn before or after the status line; the description is
// made once they are done.
void MainWindow::describeBoardSoon()
{
    if (boardDescriber)
        boardDescriber->start();
}

void MainWindow::describeBoard()
{
    const QString turn = game.state().myTurn      ? QStringLiteral("Din tur")
                         : game.state().connected ? QStringLiteral("Inte din tur")
                                           : QStringLiteral("Inte ansluten");
    const QString description
        = turn + QStringLiteral(". ") + describeCell(boardCursor, game.state().board(boardCursor.x, boardCursor.y));
    if (description != pctBild->accessibleDescription())
        pctBild->setAccessibleDescription(description);
}
