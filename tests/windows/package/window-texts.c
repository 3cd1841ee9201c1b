// What a window of another program shows, read through Windows itself: check.sh runs it under
// Wine beside the installer to see the page the installer shows.
//   window-texts TITLE              the first visible top-level window whose title begins with
//                                   TITLE (an installer names each page after it): "title", a
//                                   tab and its whole title; then each visible control, one line
//                                   each: its class, a tab, its text (CR dropped, a line break
//                                   written \n)
//   window-texts TITLE click TEXT   presses the button labelled TEXT there
// Exit code 1 when there is no such window or button (yet), 2 for a wrong command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

static void put_utf8(const wchar_t* text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = malloc(bytes > 0 ? (size_t)bytes : 1);
    if (!utf8)
        exit(3);
    utf8[0] = 0;
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, bytes, NULL, NULL);
    for (const char* c = utf8; *c; ++c) {
        if (*c == '\n')
            fputs("\\n", stdout);
        else if (*c != '\r')
            putchar(*c);
    }
    free(utf8);
}

static wchar_t* text_of(HWND window)
{
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    wchar_t* text = calloc((size_t)length + 2, sizeof *text);
    if (!text)
        exit(3);
    SendMessageW(window, WM_GETTEXT, (WPARAM)length + 1, (LPARAM)text);
    return text;
}

struct search {
    const wchar_t* button;  // NULL: print every control
    HWND found;
};

static BOOL CALLBACK visit(HWND control, LPARAM context)
{
    struct search* search = (struct search*)context;
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t class_name[128] = L"";
    GetClassNameW(control, class_name, 128);
    wchar_t* text = text_of(control);
    if (!search->button) {
        put_utf8(class_name);
        putchar('\t');
        put_utf8(text);
        putchar('\n');
    } else if (_wcsicmp(class_name, L"Button") == 0 && wcscmp(text, search->button) == 0) {
        search->found = control;
    }
    free(text);
    return TRUE;
}

struct top {
    const wchar_t* title;
    HWND found;
};

static BOOL CALLBACK visit_top(HWND window, LPARAM context)
{
    struct top* top = (struct top*)context;
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t* text = text_of(window);
    if (wcsncmp(text, top->title, wcslen(top->title)) == 0)
        top->found = window;
    free(text);
    return top->found == NULL;
}

static wchar_t* wide(const char* text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    wchar_t* to = calloc(n > 0 ? (size_t)n : 1, sizeof *to);
    if (!to)
        exit(3);
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, to, n);
    return to;
}

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && strcmp(argv[2], "click") == 0)) {
        fputs("usage: window-texts TITLE [click BUTTON]\n", stderr);
        return 2;
    }
    struct top top = {wide(argv[1]), NULL};
    EnumWindows(visit_top, (LPARAM)&top);
    if (!top.found)
        return 1;
    struct search search = {argc == 4 ? wide(argv[3]) : NULL, NULL};
    if (!search.button) {
        wchar_t* title = text_of(top.found);
        fputs("title\t", stdout);
        put_utf8(title);
        putchar('\n');
        free(title);
    }
    EnumChildWindows(top.found, visit, (LPARAM)&search);
    if (!search.button)
        return 0;
    if (!search.found)
        return 1;
    // Posted, as a click is: the installer's answer may be a message box of its own.
    PostMessageW(search.found, BM_CLICK, 0, 0);
    return 0;
}
