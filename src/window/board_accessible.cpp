// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/board_accessible.h"

#include "window/picture_box.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace {

// Presents a board drawn in one widget to a screen reader as a canvas with one child for each
// cell. BoardSpeech hangs on the picture box as a direct child, and its presence there makes the
// factory answer with a BoardInterface. That interface finds its cells through BoardSpeech, which
// makes each on first request and keeps its id. Cells are numbered row by row, and the events sent
// for cursor moves and changed cells carry the same numbers.
int indexOf(Cell cell)
{
    return cell.y * BoardSize + cell.x;
}

// The inverse of indexOf: index BoardSize is x 0, y 1. The index must lie on the board, as nothing
// is checked here.
Cell cellAt(int index)
{
    return Cell{std::uint8_t(index % BoardSize), std::uint8_t(index / BoardSize)};
}

BoardSpeech* speechOf(QObject* board)
{
    return board ? board->findChild<BoardSpeech*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// One cell, which has no QObject of its own, so Qt cannot tie its life to an object: BoardSpeech
// registers and deletes it by id. The QPointer turns null when the speech object goes, and what
// needs the board asks isValid first.
class CellInterface : public QAccessibleInterface {
public:
    CellInterface(BoardSpeech* speech, Cell cell)
        : speech(speech), cell(cell)
    {
    }

    bool isValid() const override { return speech && speech->board(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        return isValid() ? QAccessible::queryAccessibleInterface(speech->board()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? speech->describe(cell) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QPoint corner = speech->board()->mapToGlobal(QPoint(cell.x * TileSize, cell.y * TileSize));
        return QRect(corner, QSize(TileSize, TileSize));
    }

    QAccessible::Role role() const override { return QAccessible::Cell; }

    int index() const { return indexOf(cell); }
    const BoardSpeech* owner() const { return speech; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        // At most the cursor's cell is focused, and only while the board itself has the keyboard
        // focus.
        state.focused = speech->board()->hasFocus() && speech->cursor() == cell;
        state.invisible = !speech->board()->isVisible();
        return state;
    }

private:
    QPointer<BoardSpeech> speech;
    Cell cell;
};

class BoardInterface : public QAccessibleWidget {
public:
    explicit BoardInterface(PictureBox* board)
        : QAccessibleWidget(board, QAccessible::Canvas)
    {
    }

    int childCount() const override { return speech() ? CellCount : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return speech() && index >= 0 && index < CellCount ? speech()->cellInterface(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast gives null for a null or foreign interface, and the owner check turns away a
        // cell of another board; both end as -1.
        const auto* cell = dynamic_cast<const CellInterface*>(child);
        return cell && speech() && cell->owner() == speech() ? cell->index() : -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        return speech() && widget()->hasFocus() ? child(indexOf(speech()->cursor())) : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        // The widget may be larger than the drawn board, so a point past BoardPixels has no cell.
        // Being inside the rect also rules out negative coordinates.
        if (!widget()->rect().contains(local) || local.x() >= BoardPixels || local.y() >= BoardPixels)
            return nullptr;
        // The first division must drop the remainder before the multiplication: it makes the row,
        // and BoardSize then scales it to the row's first index.
        return child(local.y() / TileSize * BoardSize + local.x() / TileSize);
    }

private:
    BoardSpeech* speech() const { return speechOf(widget()); }
};

} // namespace

BoardSpeech::BoardSpeech(PictureBox* board, std::function<QString(Cell)> describe, std::function<Cell()> cursor)
    : QObject(board), describer(std::move(describe)), cursorOf(std::move(cursor))
{
    QAccessible::installFactory(accessible);
}

BoardSpeech::~BoardSpeech()
{
    // An id of 0 belongs to a cell that was never asked for.
    for (QAccessible::Id id : cells)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

PictureBox* BoardSpeech::board() const
{
    // The cast holds because the constructor takes a PictureBox as parent; giving this object
    // another parent would break it.
    return static_cast<PictureBox*>(parent());
}

QAccessibleInterface* BoardSpeech::cellInterface(int index)
{
    QAccessible::Id& id = cells[std::size_t(index)];
    // Made once and then found by id, so a screen reader meets the same interface each time. The
    // index is not checked here; BoardInterface::child does that.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new CellInterface(this, cellAt(index)));
    return QAccessible::accessibleInterface(id);
}

void BoardSpeech::cursorMoved()
{
    // A focus event without the keyboard focus would draw the screen reader to the board while the
    // player is typing elsewhere.
    if (!board()->hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(board(), QAccessible::Focus);
    // The event names the board and a child number, which Qt resolves through
    // BoardInterface::child.
    event.setChild(indexOf(cursor()));
    QAccessible::updateAccessibility(&event);
}

void BoardSpeech::cellChanged(Cell cell)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(board(), QAccessible::NameChanged);
    event.setChild(indexOf(cell));
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* BoardSpeech::accessible(const QString& className, QObject* object)
{
    // A picture box without a BoardSpeech is left to the other factories. The speech object must
    // therefore exist before the board's interface is first asked for, as Qt keeps the one it
    // gets.
    if (className != QLatin1String("PictureBox") || !speechOf(object))
        return nullptr;
    return new BoardInterface(static_cast<PictureBox*>(object));
}
