#pragma once
// What pens and brushes share: being selected into drawing contexts, being stock, being
// deleted. A pen or brush is created by its caller for one drawing call; stock objects live
// for the whole program.

#include "win/WinTypes.h"

// Stock object indices, as the program passes them to SelectStockObject.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

class CDC;

class CGdiObject {
public:
    enum class Kind { Pen, Brush };

    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsStock() const { return m_stockIndex >= 0; }
    int StockIndex() const { return m_stockIndex; }  // -1 unless stock
    bool IsDeleted() const { return m_deleted; }

    // Deleting a selected or a stock object is a programming mistake. FALSE when already deleted.
    BOOL DeleteObject();

protected:
    CGdiObject(Kind kind, int stockIndex) : m_kind(kind), m_stockIndex(stockIndex) {}
    ~CGdiObject();

private:
    friend class CDC;

    Kind m_kind;
    int m_stockIndex;
    int m_selections = 0;  // drawing contexts that have it selected
    bool m_deleted = false;
};
