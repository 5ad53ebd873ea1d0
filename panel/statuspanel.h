#pragma once

#include <QHash>
#include <QPixmap>
#include <QRawFont>
#include <QWidget>

// One panel of the status bar: a sunken box with a line of text. It paints only itself and
// only when its text changes, so a clock running many times a second stays cheap: the box is
// drawn once, and the glyphs are looked up once and then placed side by side, where drawing
// the text would shape it afresh for every tick.
class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    StatusPanel(int width, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // The text as glyphs of the widget's font, left-aligned and centred vertically in box;
    // false when a character has no glyph of its own in that font (then the text is drawn).
    bool drawGlyphs(QPainter &p, const QRect &box);

    struct Glyph
    {
        quint32 index = 0;
        qreal advance = 0;
    };
    QString text_;
    QPixmap box_;   // the sunken box without the text
    QRawFont font_; // the widget's font, once looked up
    QHash<char16_t, Glyph> glyphs_;
    QHash<quint32, qreal> kerning_; // by the pair's two characters
    QList<quint32> indexes_;        // the glyph run of the last paint
    QList<QPointF> positions_;
};
