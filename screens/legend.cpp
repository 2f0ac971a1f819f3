// The map's legend: a window that names every colour of the 2D map and every model of the 3D
// view, each beside a swatch drawn in the colours the view that is on draws with.
#include "screens/legend.h"

#include <algorithm>
#include <cstring>

#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

// Trains wear the colour they were bought in; the swatch shows them in one such colour.
constexpr int kTrainSample = 0xFF8800;
constexpr int kLevels = CELL_HOME_TOP - CELL_HOME + 1;

// Fills a rectangle of the swatch in a colour.
void fill(MainCanvas& c, Graphics& g, int colour, int x, int y, int w, int h) {
    c.m_tug.setColor(colour);
    g.fillRect(x, y, w, h);
}

// Draws one row's swatch at (x, y), w x h pixels, in the 2D map's colours or the 3D models'.
void drawSwatch(MainCanvas& c, Graphics& g, const LegendRow& row, bool model, int x, int y, int w,
                int h) {
    const int colour = model ? row.model : row.flat;
    const int band = railWidth(h);  // the track's width at a cell of the swatch's size
    switch (row.mark) {
        case LegendMark::Fill:
            fill(c, g, colour, x, y, w, h);
            break;
        case LegendMark::Levels:
            // A stripe per level, lightest first, as the buildings darken when they grow.
            for (int l = 0; l < kLevels; l++) {
                const int x0 = x + w * l / kLevels, x1 = x + w * (l + 1) / kLevels;
                const bool office = row.firstKind == CELL_OFFICE;
                const int level = model ? buildingSide(office, l) : kCellColor[row.firstKind + l];
                fill(c, g, level, x0, y, x1 - x0, h);
            }
            break;
        case LegendMark::Track:
        case LegendMark::Junction:
            fill(c, g, colour, x, y, w, h);
            // The track: a light line, between black edges on the 2D map; a junction's branch
            // leaves it upwards, marked as the way it is set.
            if (!model) fill(c, g, kBlack, x, y + (h - band) / 2 - 1, w, band + 2);
            fill(c, g, kTrack, x, y + (h - band) / 2, w, band);
            if (row.mark == LegendMark::Junction) {
                if (!model) fill(c, g, kBlack, x + (w - band) / 2 - 1, y, band + 2, (h - band) / 2);
                fill(c, g, kJunctionWay, x + (w - band) / 2, y, band, (h - band) / 2);
            }
            break;
        case LegendMark::Station:
            // The 2D station cell with its platform block, or the platform's top inside its
            // darker sides.
            fill(c, g, model ? kPlatformSide : colour, x, y, w, h);
            if (model) {
                fill(c, g, colour, x + 1, y + 1, w - 2, h - 2);
            } else {
                fill(c, g, kStationMark, x + w / 4, y + h / 4, w - w / 2, h - h / 2);
            }
            break;
        case LegendMark::Train:
            // On the map a coloured bar along the track with its front dark; in 3D a coloured
            // body under a grey roof.
            fill(c, g, model ? kGroundColor[CELL_TRACK] : kCellColor[CELL_TRACK], x, y, w, h);
            fill(c, g, kTrainSample, x, y + h / 4, w, h - h / 2);
            if (model) {
                fill(c, g, colour, x + 1, y + h / 4 + 1, w - 2, std::max(1, h / 4));
            } else {
                fill(c, g, kTrainFront, x + w - w / 4, y + h / 4, w / 4, h - h / 2);
            }
            break;
    }
}

}  // namespace

int MainCanvas::legendColumnWidth() const {
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    // Room for the longest name in either language, so the legend keeps its size when the
    // language changes.
    int bytes = 0;
    for (const LegendRow& row : kLegend) {
        for (const Language lang : {Language::Japanese, Language::English})
            bytes = std::max(bytes, static_cast<int>(std::strlen(texts::get(row.name, lang))));
    }
    return t + t / 3 + bytes * t / 2 + t / 2;
}

bool MainCanvas::legendShown() const {
    return m_bLegend == 1 && panelsHaveRoom();
}

int MainCanvas::legendColumns() const {
    const int n = m_iWndLegend;
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    if (n < 0 || n >= UxWnd::MAX || t < 1) return 1;
    // As many rows to a column as fit between the prompt line and the toolbar.
    const int room = toolbarTop() - m_tuw.m_iaY[n] - t - t / 3;
    const int fit = std::clamp(room / t, 1, kLegendRows);
    return (kLegendRows + fit - 1) / fit;
}

int MainCanvas::legendWidth() const {
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    return legendColumnWidth() * legendColumns() + t / 2;
}

void MainCanvas::putLegend(Graphics& g) {
    const int n = m_iWndLegend;
    if (n < 0 || n >= UxWnd::MAX) return;
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    const int column = legendColumnWidth();
    // The columns filled evenly.
    const int columns = legendColumns();
    const int rows = (kLegendRows + columns - 1) / columns;
    m_tuw.m_iaW[n] = t * (rows + 1) + t / 3;
    m_tuw.m_iaV[n] = legendWidth();
    for (int k = 0; k < kLegendRows; k++) {
        const int item = m_tuw.getText(n, k + 1);
        if (item < 0) continue;
        m_tuw.m_t.m_iaY[item] = t / 6 + t * (k % rows + 1);
        m_tuw.m_t.m_iaX[item] = t / 2 + column * (k / rows) + t + t / 3;
        m_tuw.m_t.m_iaV[item] = column - t - t / 3;
    }
    m_tuw.put(n);
    const bool model = m_world.m_sba[SB_3D] != 0;
    for (int k = 0; k < kLegendRows; k++) {
        const int x = m_tuw.m_iaX[n] + t / 2 + column * (k / rows);
        const int y = m_tuw.m_iaY[n] + t / 6 + t * (k % rows + 1) + t / 8;
        drawSwatch(*this, g, kLegend[k], model, x, y, t, t - t / 4);
    }
}
