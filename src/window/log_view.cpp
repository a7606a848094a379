// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/log_view.h"

#include "text/visible_cut.h"
#include "window/log_accessible.h"

#include <QAccessible>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// Qt lays a paragraph out whole as soon as any of it is in view, at some
// hundred nanoseconds a character, and a stretch with no place to break a line
// in a time that grows with the square of its length (one chat line of two
// megabytes without a break held the window for minutes). A line longer than
// LongestUnbroken is therefore held in paragraphs of at most PieceLength
// characters, cut where the line may break, and a stretch without a break in
// paragraphs of LongestUnbroken; only those in view are laid out. The text
// itself is kept as it came.
constexpr qsizetype LongestUnbroken = 1024;
constexpr qsizetype PieceLength = 4096;

// Lines go into the document at most a few times a frame: a partner's flood
// of chat, one line in a read each, had the log laid out and painted for
// every line, which held a whole core. Lines after a quiet frame are shown
// when the event loop next runs; those that come after the frame's
// insertions wait for the next frame.
constexpr std::chrono::milliseconds FrameInterval{40};
constexpr int InsertsPerFrame = 2;

// What the log shows in a frame at most, on average, while a partner floods
// it: past that, the partner's lines wait in the network until the next
// frame (isBacklogged). A line counts as LineWeight characters besides its own.
constexpr qsizetype CharactersPerFrame = 64 * 1024;
constexpr qsizetype LineWeight = 64;
constexpr qsizetype LinesPerFrame = 1024;
// However much was shown at once, the partner waits at most this long
// (16 frames) before more is taken in: as much as one read brings at most.
constexpr qint64 MostShownOwed = 16 * CharactersPerFrame;

// At most this much waits for the next frame before it goes into the document.
constexpr qsizetype WaitingLines = 4096;
constexpr qsizetype WaitingCharacters = 1024 * 1024;

// How many characters are added and removed between two reclaims of the
// document's undo history and the text removed.
constexpr qsizetype ReclaimAfter = 1024 * 1024;

// A copy of more than this many characters is offered as plain text alone:
// Qt's rich copy of the whole log at its bound (a copy of its document, then
// HTML and an OpenDocument text of that when any program asked for the text)
// held the window for seconds and took hundreds of megabytes.
constexpr int LongestRichCopy = 1024 * 1024;

constexpr int ContinuesLine = 1;  // the block's user state: a later piece of the line before

bool continuesLine(const QTextBlock& block)
{
    return block.userState() == ContinuesLine;
}

// Where the pieces of a line end.
std::vector<qsizetype> pieceEnds(const QString& line)
{
    std::vector<qsizetype> ends;
    if (line.size() > LongestUnbroken) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        qsizetype start = 0;
        const auto cut = [&](qsizetype end) {
            ends.push_back(end);
            start = end;
        };
        qsizetype from = 0;
        for (qsizetype to = breaks.toNextBoundary(); to != -1; from = to, to = breaks.toNextBoundary()) {
            if (to - from > LongestUnbroken) {
                if (from > start)
                    cut(from);
                while (to - start > LongestUnbroken)
                    cut(line[start + LongestUnbroken - 1].isHighSurrogate() ? start + LongestUnbroken - 1
                                                                            : start + LongestUnbroken);
            } else if (to - start > PieceLength) {
                cut(from);
            }
        }
    }
    ends.push_back(line.size());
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
    // Without undo, Qt copies all the text the document holds whenever 48 Ki
    // characters of it have been removed since, which made a log at its bound
    // cost three times as much a line. With undo on, removed text stays until
    // it is removed with undo off, and the undo history until undo is switched
    // off (nothing is ever undone in a read-only log): both once a mebibyte
    // has changed.
    setUndoRedoEnabled(true);
    setFocusPolicy(Qt::ClickFocus);
    QAccessible::installFactory(&LogAccessible::create);
    nextFrame.setSingleShot(true);
    connect(&nextFrame, &QTimer::timeout, this, &LogView::showWaiting);
}

void LogView::appendLine(const QString& line)
{
    const QString kept = cutVisibly(line, bound.textBudget);
    waiting.push_back(kept);
    waitingCharacters += kept.size();
    if (waiting.size() >= WaitingLines || waitingCharacters >= WaitingCharacters)
        insertWaiting();
    else
        scheduleInsert();
}

void LogView::scheduleInsert()
{
    if (insertPosted || nextFrame.isActive())
        return;
    if (!frameStart.isValid() || frameStart.elapsed() >= FrameInterval.count()) {
        frameStart.start();
        insertsInFrame = 0;
    }
    if (insertsInFrame >= InsertsPerFrame) {
        nextFrame.start(int(std::max<qint64>(FrameInterval.count() - frameStart.elapsed(), 1)));
        return;
    }
    insertPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            insertPosted = false;
            showWaiting();
        },
        Qt::QueuedConnection);
}

void LogView::showWaiting()
{
    insertWaiting();
    if (readerHeld) {
        readerHeld = false;
        emit linesShown();
    }
}

void LogView::drainShown()
{
    if (!shownSince.isValid()) {
        shownSince.start();
        return;
    }
    const qint64 elapsed = shownSince.elapsed();
    if (elapsed == 0)
        return;
    shown = std::max<qint64>(0, shown - elapsed * CharactersPerFrame / FrameInterval.count());
    shownSince.start();
}

bool LogView::isBacklogged()
{
    drainShown();
    const bool full = waiting.size() >= LinesPerFrame || waitingCharacters >= CharactersPerFrame
                      || shown >= CharactersPerFrame;
    if (full) {
        readerHeld = true;
        if (!insertPosted && !nextFrame.isActive())
            nextFrame.start(FrameInterval);
    }
    return full;
}

void LogView::settle() const
{
    if (!waiting.isEmpty())
        const_cast<LogView*>(this)->insertWaiting();
}

void LogView::insertWaiting()
{
    if (waiting.isEmpty())
        return;
    ++insertsInFrame;
    const QStringList lines = std::exchange(waiting, {});
    const qsizetype inserted = std::exchange(waitingCharacters, 0) + lines.size();
    drainShown();
    shown = std::min(shown + inserted + lines.size() * LineWeight, MostShownOwed);
    QTextCursor cursor(QPlainTextEdit::document());
    // One edit, so that Qt lays out only the lines in view, when it paints.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : lines)
        insertLine(cursor, line);
    cursor.endEditBlock();
    changedSinceReclaim += inserted;
    // An edit of its own: one that spanned both ends of the document would
    // have Qt go over every paragraph of it.
    dropOldestLines();
    reclaim();
    // An insertion point that was at the end has moved along with the text;
    // only a selection or a point elsewhere needs setting, which costs a
    // round of cursor updates.
    const QTextCursor current = QPlainTextEdit::textCursor();
    if (current.hasSelection() || current.position() != cursor.position())
        setTextCursor(cursor);
    ensureCursorVisible();
}

void LogView::insertLine(QTextCursor& cursor, const QString& line)
{
    QTextDocument* const doc = QPlainTextEdit::document();
    const bool wasEmpty = doc->isEmpty();
    if (!wasEmpty)
        cursor.insertBlock();
    const QTextBlock first = cursor.block();
    qsizetype from = 0;
    for (const qsizetype end : pieceEnds(line)) {
        if (from > 0) {
            cursor.insertBlock();
            cursor.block().setUserState(ContinuesLine);
            joins.push_back(dropped + cursor.position());
        }
        if (end > from)
            cursor.insertText(QStringView(line).sliced(from, end - from).toString());
        from = end;
    }
    if (wasEmpty && line.isEmpty())
        return;
    // The line's own line breaks, if it has any, make lines of their own.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        characters += block.length() - 1;
        if (!continuesLine(block)) {
            ++lines;
            if (block != doc->begin())
                characters += 2;
        }
    }
}

int LogView::lineCount() const
{
    settle();
    return lines;
}

qsizetype LogView::textLength() const
{
    settle();
    return characters;
}

QTextDocument* LogView::document() const
{
    settle();
    return QPlainTextEdit::document();
}

QTextCursor LogView::textCursor() const
{
    settle();
    return QPlainTextEdit::textCursor();
}

QString LogView::toPlainText() const
{
    settle();
    return QPlainTextEdit::toPlainText();
}

QString LogView::text() const
{
    return textBetween(0, document()->characterCount() - 1, u"\r\n");
}

QString LogView::textBetween(int from, int to, QStringView lineEnd) const
{
    QString text;
    text.reserve(std::max(to - from, 0) + 1);
    const QTextBlock first = document()->findBlock(from);
    for (QTextBlock block = first; block.isValid() && block.position() <= to; block = block.next()) {
        if (block != first && !continuesLine(block))
            text += lineEnd;
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).sliced(start, std::max(end - start, 0));
    }
    return text;
}

int LogView::offsetOf(int position) const
{
    settle();
    const auto before = std::upper_bound(joins.begin(), joins.end(), dropped + position);
    return position - int(before - joins.begin());
}

int LogView::positionOf(int offset) const
{
    settle();
    // The joins before `offset`: each join's own offset is its position less
    // the joins up to it.
    qsizetype low = 0;
    qsizetype high = qsizetype(joins.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (joins[std::size_t(middle)] - dropped - (middle + 1) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return offset + int(low);
}

int LogView::offsetCount() const
{
    return document()->characterCount() - 1 - int(joins.size());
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
            characters -= kept.length() - 1;
            kept = kept.next();
        } while (continuesLine(kept));
        characters -= 2;
        --lines;
    }
    if (kept == document()->begin())
        return;
    const int removed = kept.position();
    changedSinceReclaim += removed;
    if (changedSinceReclaim >= ReclaimAfter)
        document()->setUndoRedoEnabled(false);  // so that Qt reclaims what it removes
    QTextCursor cursor(document());
    cursor.setPosition(removed, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // What is left of the removed lines is the first block, which takes the
    // place of `kept`, the start of a line.
    document()->begin().setUserState(-1);
    dropped += removed;
    while (!joins.empty() && joins.front() <= dropped)
        joins.pop_front();
}

void LogView::reclaim()
{
    if (changedSinceReclaim < ReclaimAfter)
        return;
    changedSinceReclaim = 0;
    QPlainTextEdit::document()->setUndoRedoEnabled(false);
    QPlainTextEdit::document()->setUndoRedoEnabled(true);
}

QString LogView::plainCopy(int from, int to) const
{
    // The document's raw text, a block separator between paragraphs, is
    // copied out whole at the speed of memory; going block by block, or even
    // piece by piece for the selection alone, took several times as long.
    QString text = QPlainTextEdit::document()->toRawText();
    if (from > 0 || to < text.size())
        text = text.sliced(from, std::min<qsizetype>(to, text.size()) - from);
    // The pieces of a long line are copied as the one line they are: the
    // block separator before each later piece goes.
    auto join = std::upper_bound(joins.begin(), joins.end(), dropped + from);
    const auto separatorAt = [&] { return qsizetype(*join - dropped - 1 - from); };
    if (join != joins.end() && separatorAt() < text.size()) {
        QString whole;
        whole.reserve(text.size());
        qsizetype start = 0;
        for (; join != joins.end() && separatorAt() < text.size(); ++join) {
            whole.append(QStringView(text).sliced(start, separatorAt() - start));
            start = separatorAt() + 1;
        }
        whole.append(QStringView(text).sliced(start));
        text = std::move(whole);
    }
    // And the characters Qt changes in a copy changed alike.
    text.replace(QChar::Nbsp, u' ');
    for (const QChar lineBreak : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(0xFDD0), QChar(0xFDD1)})
        text.replace(lineBreak, u'\n');
    return text;
}

QMimeData* LogView::createMimeDataFromSelection() const
{
    settle();
    const QTextCursor selection = textCursor();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    if (to - from > LongestRichCopy) {
        auto* data = new QMimeData;
        data->setText(plainCopy(from, to));
        return data;
    }
    QMimeData* data = QPlainTextEdit::createMimeDataFromSelection();
    const auto joined = std::upper_bound(joins.begin(), joins.end(), dropped + from);
    if (joined == joins.end() || *joined > dropped + to)
        return data;
    // The pieces of a long line are copied as the one line they are.
    data->text();  // Qt fills the copy's formats when first asked; the text is then replaced
    data->setText(plainCopy(from, to));
    return data;
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Tab and Shift+Tab go where they lead.
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        emit focusLost();
}
