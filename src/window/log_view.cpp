#include "window/log_view.h"

#include "text/visible_cut.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// Qt lays out a stretch of text with no place to break a line in a time that
// grows with the square of its length: one chat line of two megabytes without
// a break held the window for minutes. Such stretches are shown with a
// zero-width space every so often, which text() leaves out again.
constexpr qsizetype LongestUnbroken = 1024;
constexpr qsizetype BreakEvery = 256;
constexpr QChar AddedBreak(0x200B);

// Qt lays a paragraph out whole as soon as any of it is in view, at some
// hundred nanoseconds a character: a flood of long chat lines spent most of
// its time there. A line longer than this is therefore held in paragraphs
// of about this length, cut where the line may break, and only those in view
// are laid out.
constexpr qsizetype PieceLength = 4096;

// The block's user state: flags (a block that never had one says -1).
constexpr int HasAddedBreaks = 1;
constexpr int ContinuesLine = 2;  // a later piece of the line before

int flagsOf(const QTextBlock& block)
{
    return std::max(block.userState(), 0);
}

void addFlags(QTextBlock block, int flags)
{
    block.setUserState(flagsOf(block) | flags);
}

// The block's share of text().
qsizetype shownLength(const QTextBlock& block)
{
    const qsizetype length = block.length() - 1;
    return flagsOf(block) & HasAddedBreaks ? length - block.text().count(AddedBreak) : length;
}

QString withAddedBreaks(const QString& line)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    QString shown;
    qsizetype from = 0;
    for (qsizetype to = breaks.toNextBoundary(); to != -1; to = breaks.toNextBoundary()) {
        if (to - from <= LongestUnbroken) {
            shown += QStringView(line).sliced(from, to - from);
        } else {
            for (qsizetype at = from; at < to; at += BreakEvery) {
                if (at > from)
                    shown += AddedBreak;
                shown += QStringView(line).sliced(at, std::min(BreakEvery, to - at));
            }
        }
        from = to;
    }
    return shown;
}

// Where the pieces of a long line end: at a place where the line may break,
// after at most PieceLength characters where there is one.
std::vector<qsizetype> pieceEnds(const QString& shown)
{
    std::vector<qsizetype> ends;
    if (shown.size() > PieceLength) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
        qsizetype start = 0;
        qsizetype last = 0;
        for (qsizetype to = breaks.toNextBoundary(); to != -1 && shown.size() - start > PieceLength;
             to = breaks.toNextBoundary()) {
            if (to - start <= PieceLength) {
                last = to;
                continue;
            }
            qsizetype end = last > start ? last : start + PieceLength;
            if (shown[end - 1].isHighSurrogate())
                --end;
            ends.push_back(end);
            start = end;
            last = to - start <= PieceLength ? to : start;
        }
    }
    ends.push_back(shown.size());
    return ends;
}

} // namespace

LogView::LogView(QWidget* parent, LogBound bound)
    : QPlainTextEdit(parent)
    , bound(bound)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
}

void LogView::appendLine(const QString& line)
{
    const QString kept = CutVisibly(line, bound.textBudget);
    QTextCursor cursor(document());
    // One edit, so that the new line is laid out once rather than twice.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const bool wasEmpty = document()->isEmpty();
    if (!wasEmpty)
        cursor.insertBlock();
    const QTextBlock first = cursor.block();
    if (!kept.isEmpty()) {
        const QString shown = kept.size() > LongestUnbroken ? withAddedBreaks(kept) : kept;
        qsizetype from = 0;
        for (const qsizetype end : pieceEnds(shown)) {
            if (from > 0) {
                cursor.insertBlock();
                addFlags(cursor.block(), ContinuesLine);
            }
            cursor.insertText(QStringView(shown).sliced(from, end - from).toString());
            from = end;
        }
        if (shown.size() != kept.size())
            for (QTextBlock block = first; block.isValid(); block = block.next())
                addFlags(block, HasAddedBreaks);
    }
    if (!wasEmpty || !kept.isEmpty()) {
        // The line's own line breaks, if it has any, make lines of their own.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            characters += shownLength(block);
            if (!(flagsOf(block) & ContinuesLine)) {
                ++lines;
                if (block != document()->begin())
                    characters += 2;
            }
        }
        dropOldestLines();
    }
    cursor.endEditBlock();
    // An insertion point that was at the end has moved along with the text;
    // only a selection or a point elsewhere needs setting, which costs a
    // round of cursor updates per line.
    const QTextCursor current = textCursor();
    if (current.hasSelection() || current.position() != cursor.position())
        setTextCursor(cursor);
    ensureCursorVisible();
}

QString LogView::text() const
{
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && !(flagsOf(block) & ContinuesLine))
            text += QStringLiteral("\r\n");
        text += flagsOf(block) & HasAddedBreaks ? block.text().remove(AddedBreak) : block.text();
    }
    return text;
}

void LogView::dropOldestLines()
{
    const auto overBound = [this] {
        return characters > bound.textCeiling || lines > bound.lineCeiling
            || (lines > bound.lineMinimum && characters > bound.textBudget);
    };
    QTextBlock kept = document()->begin();
    while (lines > 1 && overBound()) {
        do {
            characters -= shownLength(kept);
            kept = kept.next();
        } while (flagsOf(kept) & ContinuesLine);
        characters -= 2;
        --lines;
    }
    if (kept == document()->begin())
        return;
    // What is left of the removed lines is the first block, which takes the
    // place of `kept` and so needs its flags.
    const int flags = kept.userState();
    QTextCursor cursor(document());
    cursor.setPosition(kept.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    document()->begin().setUserState(flags);
}

QMimeData* LogView::createMimeDataFromSelection() const
{
    QMimeData* data = QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    const QTextBlock first = document()->findBlock(selection.selectionStart());
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    bool piecesJoined = false;
    for (QTextBlock block = first; block != last && !piecesJoined; block = block.next())
        piecesJoined = flagsOf(block.next()) & ContinuesLine;
    if (!piecesJoined)
        return data;
    // The pieces of a long line are copied as the one line they are.
    QString plain;
    for (QTextBlock block = first;; block = block.next()) {
        if (block != first && !(flagsOf(block) & ContinuesLine))
            plain += u'\n';
        const int from = std::max(selection.selectionStart(), block.position()) - block.position();
        const int to = std::min(selection.selectionEnd(), block.position() + block.length() - 1) - block.position();
        plain += block.text().sliced(from, to - from);
        if (block == last)
            break;
    }
    plain.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n');
    data->text();  // Qt fills the copy's formats when first asked; the text is then replaced
    data->setText(plain);
    return data;
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}
