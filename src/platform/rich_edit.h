#pragma once

// TRichEdit: a read-only rich-text view that takes its content line by line,
// each line with the size, alignment and tab stops current when it is added,
// and prints the whole content.

#include <QTextEdit>

#include <functional>
#include <string>
#include <vector>

class QPrinter;
class TRichEdit;

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Character attributes: the view's default ones, or those of the text that
// is added next.
class TTextAttributes {
public:
    int Size = 10;    // points
    std::string Name; // font family; empty means the view's own
};

// Paragraph attributes of the lines added next.
class TParaAttributes {
public:
    TAlignment Alignment = taLeftJustify;
    void SetTabCount(int count) { tabs_.resize(static_cast<std::size_t>(count), 0); }
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    void SetTab(int index, int points) { tabs_.at(static_cast<std::size_t>(index)) = points; }
    int Tab(int index) const { return tabs_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<int> tabs_; // points from the left edge of the text
};

class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent);

    class TLines {
    public:
        explicit TLines(TRichEdit* edit) : edit_(edit) {}
        void Clear();
        // Appends the text as a new line; each "\n" in it starts a further
        // line with the same attributes.
        void Add(const std::string& text);
        int Count() const;
        // The lines cleared and added between these two are one edit of the
        // document, laid out once at EndUpdate instead of after every line.
        void BeginUpdate();
        void EndUpdate();

    private:
        TRichEdit* edit_;
    };

    TLines Lines;
    TTextAttributes DefAttributes;
    TTextAttributes SelAttributes;
    TParaAttributes Paragraph;

    // Which lines are made of entries whose words belong together. On paper
    // such a line breaks only at its tabs, never at a blank inside an entry,
    // and a heading (any other line with text) is printed on the page of the
    // first entry line after it. Unset, every line is a heading.
    std::function<bool(const std::string& line)> IsEntryLine;

    // Prints the whole content as one job of this title on the printer,
    // laid out over its printable area; lines wider than the page wrap
    // there, so nothing is lost at the edge.
    void Print(const std::string& title, QPrinter& printer) const;

    // Scrolls the view for a scroll key (arrows, Page Up/Down, Home and End,
    // with or without Ctrl); false for any other key. The view is read-only
    // and shows no text cursor, so these keys move the view, not a cursor.
    bool ScrollByKey(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddLine(const QString& text);
    // Changing the document's default font lays out the whole document
    // again, so it is set only when DefAttributes ask for another one.
    void ApplyDefaultFont();
    bool empty_ = true;
    int updates_ = 0; // nesting depth of BeginUpdate
};
