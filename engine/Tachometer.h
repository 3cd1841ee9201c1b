#pragma once
// The tachometer gauge, drawn straight into the gauge frame of the main dialog. The dialog
// inherits this and keeps the gauge state as its own members, m_ptRedline and m_nGaugeAngle; it
// supplies kGaugeId, the frame's control id, and GetDlgItem, whose window gives GetDC, ReleaseDC
// and GetClientRect.
//
// DrawGaugeBackground paints the whole gauge unlit and records the redline point; UpdateGauge
// steps the shown angle toward a target and repaints the zone sectors that the step calls for;
// DrawGaugeReading lights the zones up to the angle shown, as a repaint after the background
// needs. Each draws the hub last. Without a drawing context, or in a frame too small for a radius,
// nothing is drawn but the state moves as usual.

#include "engine/GaugeGeometry.h"
#include "gdi/CBrush.h"
#include "gdi/CDC.h"
#include "gdi/CPen.h"

#include <functional>
#include <optional>
#include <utility>

template <class Dlg>
class Tachometer {
public:
    // Told each angle the gauge steps to, so that the program can show it elsewhere too (a
    // wheel's rev lights).
    void TellGaugeAngle(std::function<void(int angle)> observer) { m_onAngle = std::move(observer); }

    void DrawGaugeBackground()
    {
        Dlg& dlg = static_cast<Dlg&>(*this);
        auto* frame = dlg.GetDlgItem(Dlg::kGaugeId);
        CDC* dc = frame->GetDC();
        Palette palette(false);
        RECT client;
        frame->GetClientRect(&client);
        gauge::Geometry g = gauge::GeometryFor(client.right, client.bottom);

        POINT redline = gauge::RimPoint(g, gauge::kRedlineRadians, false);
        dlg.m_ptRedline.x = redline.x;
        dlg.m_ptRedline.y = redline.y;
        m_redlineSet = true;

        if (dc && g.Drawable()) {
            dc->FillSolidRect(0, 0, client.right, client.bottom, RGB(0, 0, 0));
            for (const gauge::Wedge& wedge : gauge::BackgroundWedges(g, redline)) {
                dc->SelectObject(palette.Brush(wedge.zone));
                dc->SelectObject(palette.Pen(wedge.zone));
                dc->Pie(g.zone, wedge.from, wedge.to);
            }
            DrawHub(*dc, g);
        }
        if (dc)
            frame->ReleaseDC(dc);
    }

    // The background alone would show a running engine at idle until the angle next moves.
    void DrawGaugeReading()
    {
        Dlg& dlg = static_cast<Dlg&>(*this);
        if (dlg.m_nGaugeAngle == 0)
            return;
        auto* frame = dlg.GetDlgItem(Dlg::kGaugeId);
        CDC* dc = frame->GetDC();
        if (!dc)
            return;
        Palette palette(true);
        RECT client;
        frame->GetClientRect(&client);
        gauge::Geometry g = gauge::GeometryFor(client.right, client.bottom);
        if (g.Drawable()) {
            // What any rise to the angle draws: every lit zone from the left end up to it.
            POINT p = gauge::RimPoint(g, dlg.m_nGaugeAngle * gauge::kRadiansPerDegree, true);
            DrawWedges(*dc, palette, g, gauge::UpdateWedges(g, {dlg.m_ptRedline.x, dlg.m_ptRedline.y}, true, p));
            DrawHub(*dc, g);
        }
        frame->ReleaseDC(dc);
    }

    void UpdateGauge(int nTarget)
    {
        Dlg& dlg = static_cast<Dlg&>(*this);
        auto* frame = dlg.GetDlgItem(Dlg::kGaugeId);
        CDC* dc = frame->GetDC();
        Palette palette(true);
        RECT client;
        frame->GetClientRect(&client);
        gauge::Geometry g = gauge::GeometryFor(client.right, client.bottom);

        // Before any background drawing the redline is where that drawing would put it.
        if (!m_redlineSet) {
            POINT redline = gauge::RimPoint(g, gauge::kRedlineRadians, false);
            dlg.m_ptRedline.x = redline.x;
            dlg.m_ptRedline.y = redline.y;
            m_redlineSet = true;
        }

        int angle = dlg.m_nGaugeAngle;
        if (angle != nTarget) {
            dlg.m_nGaugeAngle = gauge::StepAngle(angle, nTarget);
            if (m_onAngle)
                m_onAngle(dlg.m_nGaugeAngle);
            POINT p = gauge::RimPoint(g, dlg.m_nGaugeAngle * gauge::kRadiansPerDegree, true);
            POINT redline{dlg.m_ptRedline.x, dlg.m_ptRedline.y};
            if (dc && g.Drawable())
                DrawWedges(*dc, palette, g, gauge::UpdateWedges(g, redline, angle < nTarget, p));
        }
        if (dc && g.Drawable())
            DrawHub(*dc, g);
        if (dc)
            frame->ReleaseDC(dc);
    }

private:
    // The call's pens and brushes, one per zone, each pen the colour of its brush: the four
    // unlit ones always, the lit ones for an update. They outlive the drawing context.
    class Palette {
    public:
        explicit Palette(bool withLit)
            : m_unlitGreenBrush(kUnlitGreen), m_unlitGreenPen(PS_SOLID, 1, kUnlitGreen),
              m_unlitRedBrush(kUnlitRed), m_unlitRedPen(PS_SOLID, 1, kUnlitRed)
        {
            if (withLit) {
                m_litGreenBrush.emplace(kLitGreen);
                m_litGreenPen.emplace(PS_SOLID, 1, kLitGreen);
                m_litRedBrush.emplace(kLitRed);
                m_litRedPen.emplace(PS_SOLID, 1, kLitRed);
            }
        }

        CBrush* Brush(gauge::Zone zone)
        {
            switch (zone) {
            case gauge::Zone::UnlitGreen: return &m_unlitGreenBrush;
            case gauge::Zone::UnlitRed: return &m_unlitRedBrush;
            case gauge::Zone::LitGreen: return &*m_litGreenBrush;
            case gauge::Zone::LitRed: return &*m_litRedBrush;
            }
            return nullptr;
        }

        CPen* Pen(gauge::Zone zone)
        {
            switch (zone) {
            case gauge::Zone::UnlitGreen: return &m_unlitGreenPen;
            case gauge::Zone::UnlitRed: return &m_unlitRedPen;
            case gauge::Zone::LitGreen: return &*m_litGreenPen;
            case gauge::Zone::LitRed: return &*m_litRedPen;
            }
            return nullptr;
        }

    private:
        static constexpr COLORREF kUnlitGreen = RGB(0, 128, 0);
        static constexpr COLORREF kUnlitRed = RGB(128, 0, 0);
        static constexpr COLORREF kLitGreen = RGB(0, 255, 0);
        static constexpr COLORREF kLitRed = RGB(255, 0, 0);

        CBrush m_unlitGreenBrush;
        CPen m_unlitGreenPen;
        CBrush m_unlitRedBrush;
        CPen m_unlitRedPen;
        std::optional<CBrush> m_litGreenBrush;
        std::optional<CPen> m_litGreenPen;
        std::optional<CBrush> m_litRedBrush;
        std::optional<CPen> m_litRedPen;
    };

    // As an update draws them: each wedge's pen, then its brush.
    static void DrawWedges(CDC& dc, Palette& palette, const gauge::Geometry& g, const std::vector<gauge::Wedge>& wedges)
    {
        for (const gauge::Wedge& wedge : wedges) {
            dc.SelectObject(palette.Pen(wedge.zone));
            dc.SelectObject(palette.Brush(wedge.zone));
            dc.Pie(g.zone, wedge.from, wedge.to);
        }
    }

    static void DrawHub(CDC& dc, const gauge::Geometry& g)
    {
        dc.SelectStockObject(BLACK_BRUSH);
        dc.SelectStockObject(BLACK_PEN);
        dc.Pie(g.hub, g.hubFrom, g.hubTo);
    }

    bool m_redlineSet = false;
    std::function<void(int angle)> m_onAngle;
};
