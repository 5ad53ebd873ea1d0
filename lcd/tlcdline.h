// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lcd/lcdrender.h"

#include <QImage>
#include <QWidget>

// A one-line character dot-matrix LCD: 5 x 7 dots per position, unlit dots visible, the board
// inside a frame band with optional bevels. Passive: its owner sets the text and colours.
class TLCDLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int CellSize READ cellSize WRITE setCellSize)
    Q_PROPERTY(int CellSpace READ cellSpace WRITE setCellSpace)
    Q_PROPERTY(int FrameSize READ frameSize WRITE setFrameSize)
    Q_PROPERTY(qint32 FrameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(qint32 BoardColor READ boardColor WRITE setBoardColor)
    Q_PROPERTY(qint32 CellColorOn READ cellColorOn WRITE setCellColorOn)
    Q_PROPERTY(qint32 CellColorOff READ cellColorOff WRITE setCellColorOff)
    Q_PROPERTY(QByteArray Text READ text WRITE setText)
    Q_PROPERTY(bool CharSpace READ charSpace WRITE setCharSpace)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(Lcd::TFrameStyle FrameStyle READ frameStyle WRITE setFrameStyle)
    Q_PROPERTY(Lcd::TFrameHeight FrameHeight READ frameHeight WRITE setFrameHeight)
    Q_PROPERTY(Lcd::TFrameColorStyle FrameColorStyle READ frameColorStyle WRITE setFrameColorStyle)
    Q_PROPERTY(Lcd::TCellShape CellShape READ cellShape WRITE setCellShape)

public:
    using TFrameStyle = Lcd::TFrameStyle;
    using TFrameHeight = Lcd::TFrameHeight;
    using TFrameColorStyle = Lcd::TFrameColorStyle;
    using TCellShape = Lcd::TCellShape;

    explicit TLCDLine(QWidget *parent = nullptr);

    int cellSize() const { return m_p.cellSize; }
    int cellSpace() const { return m_p.cellSpace; }
    int frameSize() const { return m_p.frameSize; }
    TColor frameColor() const { return m_p.frameColor; }
    TColor boardColor() const { return m_p.boardColor; }
    TColor cellColorOn() const { return m_p.cellColorOn; }
    TColor cellColorOff() const { return m_p.cellColorOff; }
    const QByteArray &text() const { return m_p.text; }
    bool charSpace() const { return m_p.charSpace; }
    bool autoSize() const { return m_p.autoSize; }
    TFrameStyle frameStyle() const { return m_p.frameStyle; }
    TFrameHeight frameHeight() const { return m_p.frameHeight; }
    TFrameColorStyle frameColorStyle() const { return m_p.frameColorStyle; }
    TCellShape cellShape() const { return m_p.cellShape; }

    // Setters store and repaint only on a change; any value is accepted (see Lcd::layout).
    void setCellSize(int v) { change(m_p.cellSize, v, true); }
    void setCellSpace(int v) { change(m_p.cellSpace, v, true); }
    void setFrameSize(int v) { change(m_p.frameSize, v, true); }
    void setFrameColor(TColor v) { change(m_p.frameColor, v, false); }
    void setBoardColor(TColor v) { change(m_p.boardColor, v, false); }
    void setCellColorOn(TColor v) { change(m_p.cellColorOn, v, false); }
    void setCellColorOff(TColor v) { change(m_p.cellColorOff, v, false); }
    // Repaints only the positions whose character changed, unless the size changes too.
    void setText(const QByteArray &v);
    void setCharSpace(bool v) { change(m_p.charSpace, v, false); }
    void setAutoSize(bool v) { change(m_p.autoSize, v, true); }
    void setFrameStyle(TFrameStyle v) { change(m_p.frameStyle, v, false); }
    void setFrameHeight(TFrameHeight v) { change(m_p.frameHeight, v, false); }
    void setFrameColorStyle(TFrameColorStyle v) { change(m_p.frameColorStyle, v, false); }
    void setCellShape(TCellShape v) { change(m_p.cellShape, v, false); }

    const Lcd::Props &props() const { return m_p; }
    // The off-screen picture of the latest paint.
    const QImage &image() const { return m_image; }

signals:
    void clicked();
    void doubleClicked();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    template <typename T> void change(T &field, const T &value, bool affectsSize)
    {
        if (field == value)
            return;
        field = value;
        if (affectsSize)
            requestFit();
        update();
    }
    void requestFit();
    // AutoSize and the minimum size, applied before painting: Qt cannot resize a widget from
    // inside its paint, and the settled picture is the same.
    void fitSize();

    Lcd::Props m_p;
    QImage m_image;
};
