#pragma once
// Message maps: each class that handles messages has a table of (message, command code, control
// id) → handler, chained to its base class's table. Dispatch walks the tables from the most
// derived class to the base; a message no table names gets the window's default processing.
//
//     BEGIN_MESSAGE_MAP(CEngineDlg, CDialog)
//         ON_WM_PAINT()
//         ON_BN_CLICKED(IDC_IGNITION, OnIgnition)
//     END_MESSAGE_MAP()

#include "afx/WinUser.h"

class CCmdTarget;
class CWnd;

struct AFX_MSGMAP_ENTRY {
    UINT message;  // 0 ends the table
    UINT code;     // WM_COMMAND: the notification code
    UINT id;       // WM_COMMAND: the control or command id
    LRESULT (*invoke)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*base)();  // null for the root
    const AFX_MSGMAP_ENTRY* entries;
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const                      \
    {                                                                       \
        return GetThisMessageMap();                                         \
    }                                                                       \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                        \
    {                                                                       \
        using ThisClass [[maybe_unused]] = theClass;                       \
        using TheBaseClass = baseClass;                                     \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                   \
            {0, 0, 0, nullptr}                                              \
        };                                                                  \
        static const AFX_MSGMAP map{&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                        \
    }

#define AFX_HANDLER(body) [](CCmdTarget* target, [[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam) -> LRESULT { \
        [[maybe_unused]] auto* self = static_cast<ThisClass*>(target);                                                      \
        body                                                                                                                \
    }

#define ON_COMMAND(id, handler) {WM_COMMAND, 0, (id), AFX_HANDLER(self->handler(); return 0;)},
#define ON_BN_CLICKED(id, handler) {WM_COMMAND, BN_CLICKED, (id), AFX_HANDLER(self->handler(); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, AFX_HANDLER(self->OnPaint(); return 0;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, AFX_HANDLER(self->OnTimer(static_cast<UINT>(wParam)); return 0;)},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, AFX_HANDLER(self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, AFX_HANDLER(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, AFX_HANDLER(self->OnClose(); return 0;)},
