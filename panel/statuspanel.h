// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPixmap>
#include <QRawFont>
#include <QWidget>

// One panel of the status bar: a sunken box with a line of text. It paints only itself and
// only when its text changes, so a clock running many times a second stays cheap: the box is
// drawn once, the glyphs are looked up once and then placed side by side, where drawing the
// text would shape it afresh for every tick, and a new text repaints only the glyphs that
// changed (a clock's last digits), a smaller picture to hand to the window system.
class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    StatusPanel(int width, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    struct Glyph
    {
        quint32 index = 0;
        qreal advance = 0;
    };
    // A text as glyphs of the widget's font, left-aligned from x = 0 on the baseline.
    struct Run
    {
        QList<quint32> indexes;
        QList<QPointF> positions;
        bool valid = false; // false when a character has no glyph of its own (then the text is drawn)
    };
    void layOut(const QString &text, Run &run);
    // Where a run's origin lies: its one line centred vertically in the box.
    QPointF origin() const;
    QRect textBox() const { return rect().adjusted(3, 0, -2, 0); }
    // The pixels that differ between the two runs' pictures.
    QRect changedRect(const Run &before, const Run &after) const;

    QString m_text;
    Run m_run;      // of m_text, as the next paint draws it
    Run m_previous; // of the text before; its lists are reused, so a tick allocates nothing
    QPixmap m_box;   // the sunken box without the text
    QRawFont m_font; // the widget's font, once looked up
    QHash<char16_t, Glyph> m_glyphs;
    QHash<quint32, qreal> m_kerning; // by the pair's two characters
};
