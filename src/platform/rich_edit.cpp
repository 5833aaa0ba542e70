#include "rich_edit.h"

#include "fonts.h"
#include "print_support.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Block tab positions are measured in 1/96 inch; ours are in points.
constexpr double TabUnitsPerPoint = 96.0 / 72.0;

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent), Lines(this)
{
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus); // not a tab stop; the user may still select
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Read-only: a blinking text cursor would suggest the text can be typed into.
    setCursorWidth(0);
    // Nobody can edit the view, so there is nothing to undo; keeping every
    // added line on the undo stack would only cost time and memory.
    document()->setUndoRedoEnabled(false);
}

bool TRichEdit::ScrollByKey(const QKeyEvent* event)
{
    if ((event->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return false; // Shift and the rest select or do something else
    QScrollBar* bar = verticalScrollBar();
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    case Qt::Key_Left:
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default:
        return false;
    }
    bar->triggerAction(action);
    return true;
}

void TRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (ScrollByKey(event))
        return;
    QTextEdit::keyPressEvent(event);
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Without wrapping, QTextEdit lays the text out as wide as its longest
    // line while no line is centred, and keeps that width on a resize until
    // one is. A report written while the view was empty (the window shown
    // at a remembered size just before) would then centre its headings over
    // the longest line instead of the view. The page is always the view.
    const qreal width = viewport()->width();
    if (lineWrapMode() == QTextEdit::NoWrap && document()->pageSize().width() != width)
        document()->setPageSize(QSizeF(width, -1));
}

void TRichEdit::TLines::Clear()
{
    if (edit_->updates_ > 0) {
        // Inside an update the text is removed as part of the one edit, so
        // the view is not laid out, nor its scroll bars dropped, for an
        // empty text in between.
        QTextCursor all(edit_->document());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
    } else {
        edit_->document()->clear();
    }
    edit_->empty_ = true;
}

void TRichEdit::TLines::Add(const std::string& text)
{
    for (const QString& line : QString::fromStdString(text).split('\n'))
        edit_->AddLine(line);
}

void TRichEdit::TLines::BeginUpdate()
{
    if (edit_->updates_++ == 0) {
        QTextCursor(edit_->document()).beginEditBlock();
        // A view without its vertical scroll bar keeps one through the
        // update: a long text is then laid out once, at the width it is
        // shown at, and not again when the bar comes at the end. A short
        // text loses the bar again at the end, and its second layout costs
        // little.
        if (!edit_->verticalScrollBar()->isVisibleTo(edit_))
            edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void TRichEdit::TLines::EndUpdate()
{
    if (edit_->updates_ > 0 && --edit_->updates_ == 0) {
        QTextCursor(edit_->document()).endEditBlock();
        // Kept on by BeginUpdate; otherwise the bar is always as needed
        // (see the constructor).
        if (edit_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

int TRichEdit::TLines::Count() const
{
    return edit_->empty_ ? 0 : edit_->document()->blockCount();
}

void TRichEdit::AddLine(const QString& text)
{
    QTextBlockFormat block;
    block.setAlignment(Paragraph.Alignment == taCenter         ? Qt::AlignHCenter
                       : Paragraph.Alignment == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft);
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < Paragraph.TabCount(); ++i)
        tabs.append(QTextOption::Tab(Paragraph.Tab(i) * TabUnitsPerPoint, QTextOption::LeftTab));
    block.setTabPositions(tabs);

    ApplyDefaultFont();

    QTextCharFormat chars;
    chars.setFontFamilies(document()->defaultFont().families());
    chars.setFontPointSize(SelAttributes.Size);

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The empty document already holds one block: the first line goes there.
    if (empty_) {
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(chars);
        empty_ = false;
    } else {
        cursor.insertBlock(block, chars);
    }
    cursor.insertText(text, chars);
}

void TRichEdit::ApplyDefaultFont()
{
    QFont base = document()->defaultFont();
    base.setPointSize(DefAttributes.Size);
    // The face installed for the name, so no size of it goes through the
    // font system's fallback search.
    if (!DefAttributes.Name.empty())
        base.setFamilies({InstalledFamily(DefAttributes.Name)});
    if (base != document()->defaultFont())
        document()->setDefaultFont(base);
}

void TRichEdit::Print(const std::string& title, QPrinter& printer) const
{
    LoadedPrintSupport().PrintDocument(*document(), QString::fromStdString(title), IsEntryLine, printer);
}
