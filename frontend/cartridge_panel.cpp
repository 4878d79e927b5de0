#include "frontend/cartridge_panel.h"

#include <QPainter>

#include "core/cartridge.h"
#include "frontend/mono_font.h"

CCartridgePanel::CCartridgePanel(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tarvel Cartridge Window"));
    setObjectName(QStringLiteral("Tarvel Cartridge Window"));
    // Rectangle (265, 40)-(625, 160) of the main window's client area.
    setGeometry(265, 40, 360, 120);
}

void CCartridgePanel::paintEvent(QPaintEvent*)
{
    // Every line covers at least the same 48 cells whatever it shows, so the
    // opaque text alone overwrites the previous look; the parent paints black.
    QPainter painter(this);
    painter.setFont(*g_monoFont);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const QFontMetrics metrics(painter.font());
    for (int i = 0; i < LINE_COUNT; ++i) {
        const CCartridgeWindow::PanelLine line = CCartridgeWindow::FormatPanelLine(i);
        const QString label = QString::fromStdString(line.label);
        const QPoint start(TEXT_X, LINE_Y[i] + metrics.ascent());
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(start, label);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(start + QPoint(metrics.horizontalAdvance(label), 0),
                         QString::fromStdString(line.value));
    }
}
