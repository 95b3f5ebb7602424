// USER, GDI-model and terminal-services calls of the Win32 interface: message boxes through a
// replaceable dialog host, session messages, windows with classes and per-thread message queues,
// timers, dialogs, menus through a replaceable menu host, the common controls the driver drives,
// a device-context model without pixels, atoms, hot keys, synthetic input, cursors, activation
// contexts and the interactive-process test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/system.h"
#include "tlmwin/types.h"

// Button sets (the low four bits of the style).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu

// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

// Default buttons.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

// Modality and placement.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000
#define IDASYNC 32001

#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1438L
#endif

// Terminal-services session messages.
#define WTS_CURRENT_SERVER_HANDLE (static_cast<HANDLE>(nullptr))
#define WTS_CURRENT_SESSION (static_cast<DWORD>(-1))

// GetAncestor flags.
#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u

/// Shows a message box through the process's dialog host and answers the button chosen;
/// 0 with the last error for an owner that is not a window or an unknown button set.
TLM_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

/// Sends a message box to a session of the current server. The lengths are in bytes. With bWait
/// the answer is the button chosen, else IDASYNC. FALSE with the last error for another server.
TLM_API BOOL WTSSendMessageW(HANDLE hServer, DWORD SessionId, LPWSTR pTitle, DWORD TitleLength, LPWSTR pMessage,
                             DWORD MessageLength, DWORD Style, DWORD Timeout, DWORD* pResponse, BOOL bWait);

/// Copies at most nMaxCount - 1 characters of the window's text and a terminator; answers the
/// characters copied, 0 for an unknown window (ERROR_INVALID_WINDOW_HANDLE).
TLM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
/// The length of the window's text; 0 for an unknown window.
TLM_API int GetWindowTextLengthW(HWND hWnd);
/// Replaces the window's text (null makes it empty).
TLM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
/// The parent window, or null for a top-level or unknown window.
TLM_API HWND GetParent(HWND hWnd);
/// The parent (GA_PARENT, the desktop for a top-level window), the top-level window (GA_ROOT)
/// or the top-level window of the owner chain (GA_ROOTOWNER); null for an unknown window.
TLM_API HWND GetAncestor(HWND hwnd, UINT gaFlags);
/// TRUE for a window of the table (the desktop included).
TLM_API BOOL IsWindow(HWND hWnd);
/// The desktop window, the root of the table.
TLM_API HWND GetDesktopWindow();
/// The window set as the foreground one, or null.
TLM_API HWND GetForegroundWindow();
/// The active window of the calling thread, or null.
TLM_API HWND GetActiveWindow();

// ---- Window errors ----------------------------------------------------------------------------
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif
#ifndef ERROR_HOTKEY_ALREADY_REGISTERED
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_HOTKEY_NOT_REGISTERED
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#endif
#ifndef ERROR_NOT_CHILD_WINDOW
#define ERROR_NOT_CHILD_WINDOW 1442L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif

// ---- Window procedures, classes and creation ---------------------------------------------------
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xFFFF)))
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_CLIENTEDGE 0x00000200u
#define DS_FIXEDSYS 0x0008u
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_CENTER 0x0800u
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define SS_LEFT 0x0000u

// Window data indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 48

// GetWindow relations.
#define GW_HWNDFIRST 0u
#define GW_HWNDLAST 1u
#define GW_HWNDNEXT 2u
#define GW_HWNDPREV 3u
#define GW_OWNER 4u
#define GW_CHILD 5u

// ShowWindow commands (kernel.h has the first three for STARTUPINFOW).
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#endif
#define SW_SHOWNA 8

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// ---- Messages -----------------------------------------------------------------------------------
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NOTIFY 0x004Eu
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_HOTKEY 0x0312u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// PeekMessage options.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

/// Registers a window class of the module; the class atom, or 0 with ERROR_CLASS_ALREADY_EXISTS
/// when the module already has a class of that name (names compare without case).
TLM_API ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
/// Removes a class of the module; FALSE with ERROR_CLASS_DOES_NOT_EXIST, or with
/// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
TLM_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
/// Reads a class of the module (or a system class); FALSE with ERROR_CLASS_DOES_NOT_EXIST.
TLM_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
/// Creates a window owned by the calling thread: WM_NCCREATE, then WM_CREATE; null when the class
/// is unknown, the parent is not a window, or either message refuses the creation. A parent of
/// HWND_MESSAGE makes a message-only window. With WS_CHILD the menu argument is the child's id.
TLM_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                             int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                             LPVOID lpParam);
/// Destroys a window of the calling thread, its owned windows and its children: WM_DESTROY reaches
/// the window before its children, WM_NCDESTROY the children before the window. Its timers end.
/// FALSE with ERROR_ACCESS_DENIED from another thread.
TLM_API BOOL DestroyWindow(HWND hWnd);
/// The default handling: WM_NCCREATE answers TRUE, WM_CLOSE destroys the window, WM_SETTEXT,
/// WM_GETTEXT and WM_SETFONT/WM_GETFONT keep the text and font, everything else answers 0.
TLM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/// Calls a window procedure.
TLM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/// Window data: the GWL/GWLP indexes or a byte offset into the window's extra bytes; the old
/// value, or 0 with ERROR_INVALID_INDEX for an offset beyond them.
TLM_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
TLM_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
/// Window properties by name (without case) or by atom (MAKEINTATOM).
TLM_API BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
TLM_API HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
TLM_API HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
/// The class name of a window; the characters copied, 0 for an unknown window.
TLM_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
/// The child of a dialog with that id; null when there is none.
TLM_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
/// The id of a child window.
TLM_API int GetDlgCtrlID(HWND hWnd);
/// The window in the relation `uCmd` (GW_*) to a window, or null.
TLM_API HWND GetWindow(HWND hWnd, UINT uCmd);
/// Whether `hWnd` is a descendant of `hWndParent`.
TLM_API BOOL IsChild(HWND hWndParent, HWND hWnd);
/// The next window after `hWndChildAfter` below `hWndParent` (the desktop when null, the
/// message-only windows with HWND_MESSAGE) with the class and title given (null matches any).
TLM_API HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
/// A top-level window (not a message-only one) with the class and title given.
TLM_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
/// The thread that created the window, and its process; 0 for an unknown window.
TLM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Geometry: a model without pixels. Client areas have no frame: the client rectangle is the
// window's size; child positions are relative to the parent's client area.
TLM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
TLM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
TLM_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
TLM_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
TLM_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
/// Sends WM_WINDOWPOSCHANGING (whose handler may change the request), applies it, then sends
/// WM_WINDOWPOSCHANGED. HWND_TOPMOST / HWND_NOTOPMOST set or clear WS_EX_TOPMOST.
TLM_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
/// Shows or hides a window; answers whether it was visible before.
TLM_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
TLM_API BOOL IsWindowVisible(HWND hWnd);
TLM_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
TLM_API BOOL IsWindowEnabled(HWND hWnd);
/// Marks a window for painting; UpdateWindow sends WM_PAINT to a marked window.
TLM_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
TLM_API BOOL UpdateWindow(HWND hWnd);
TLM_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
/// Makes a window the foreground one; FALSE for a window that does not exist.
TLM_API BOOL SetForegroundWindow(HWND hWnd);
/// Brings a window to the top of its z-order.
TLM_API BOOL BringWindowToTop(HWND hWnd);
/// Attaches or detaches the input of two threads (a model: TRUE for two different threads).
TLM_API BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach);

// ---- Message queues ----------------------------------------------------------------------------
/// Queues a message on the queue of the window's thread (null: the calling thread's queue);
/// FALSE with ERROR_INVALID_WINDOW_HANDLE for an unknown window.
TLM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/// Queues a thread message; FALSE with ERROR_INVALID_THREAD_ID for a thread without a queue.
TLM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
/// Calls the window procedure: directly on the window's thread; from another thread the message
/// waits until the window's thread takes messages, and the sender meanwhile handles messages
/// sent to it. 0 for an unknown window or one whose thread ended.
TLM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/// Queues WM_QUIT for the calling thread; it is taken when no other message is waiting.
TLM_API void PostQuitMessage(int nExitCode);
/// Waits for a message of the calling thread (handling sent messages meanwhile); 0 for WM_QUIT,
/// -1 for a window that is not a window. Filter: a window (and its children), null for any,
/// (HWND)-1 for thread messages; message range first..last (0, 0 for all). WM_TIMER is made when
/// no other matching message waits and a timer is due.
TLM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/// GetMessageW without waiting; FALSE when no message matches. PM_NOREMOVE leaves it queued.
TLM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
/// Nothing to translate without a keyboard; FALSE.
TLM_API BOOL TranslateMessage(const MSG* lpMsg);
/// Calls the procedure of the message's window (a timer message with a procedure calls that).
TLM_API LRESULT DispatchMessageW(const MSG* lpMsg);
/// Waits until the calling thread has a message (handling sent messages meanwhile).
TLM_API BOOL WaitMessage();
/// Starts or restarts a timer; a window's timer is its (window, id), a thread's timer gets a new id.
TLM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
TLM_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
/// A message number 0xC000 to 0xFFFF for the name (without case), the same for every caller.
TLM_API UINT RegisterWindowMessageW(LPCWSTR lpString);
/// Waits until a process waits for input: processes of the layer have no input queue, so a live
/// process answers 0 at once; WAIT_FAILED for a handle that is not a process.
TLM_API DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);

// ---- Dialogs ------------------------------------------------------------------------------------
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

/// Runs a modal dialog from an in-memory template (DLGTEMPLATE or the extended form): creates the
/// dialog and its controls, sends WM_INITDIALOG with the parameter and runs a message loop until
/// EndDialog; answers the EndDialog result, -1 when the template is broken or creation fails.
TLM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
/// The same with the template resource (RT_DIALOG) of the module.
TLM_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam);
/// Ends a modal dialog with the result; the dialog goes when its loop next runs.
TLM_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
TLM_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
TLM_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
/// The dialog manager's handling of a dialog's messages (the procedure of class "#32770").
TLM_API LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- Edit controls ("Edit") ----------------------------------------------------------------------
#define ES_LEFT 0x0000u
#define ES_PASSWORD 0x0020u
#define ES_AUTOHSCROLL 0x0080u
#define ES_READONLY 0x0800u
#define ES_NUMBER 0x2000u
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETPASSWORDCHAR 0x00CCu
#define EM_GETPASSWORDCHAR 0x00D2u
#define EM_GETLIMITTEXT 0x00D5u
#define EN_SETFOCUS 0x0100u
#define EN_KILLFOCUS 0x0200u
#define EN_CHANGE 0x0300u
#define EN_UPDATE 0x0400u
#define EN_MAXTEXT 0x0501u
#define WM_GETTEXTLENGTH 0x000Eu
#define VK_BACK 0x08

// ---- Buttons ("Button") and drop-down lists ("ComboBox") ------------------------------------------
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_CHECKBOX 0x0002u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_RADIOBUTTON 0x0004u
#define BS_GROUPBOX 0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_TYPEMASK 0x000Fu
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_CLICK 0x00F5u
#define BST_UNCHECKED 0u
#define BST_CHECKED 1u
#define BN_CLICKED 0u
#define CBS_DROPDOWNLIST 0x0003u
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_RESETCONTENT 0x014Bu
#define CB_SETCURSEL 0x014Eu
#define CBN_SELCHANGE 1u
/// Checks (BST_CHECKED) or clears a button of a dialog.
TLM_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
/// The check state of a button of a dialog; 0 for no such button.
TLM_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
/// Checks the radio button nIDCheckButton and clears the others from nIDFirstButton to nIDLastButton.
TLM_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
/// The text of a dialog's control.
TLM_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);

// ---- Keyboard focus, sounds, help ---------------------------------------------------------------
/// Gives the calling thread's keyboard focus to a window (null: none); answers the previous one.
/// WM_KILLFOCUS and WM_SETFOCUS reach the windows; an edit tells its parent EN_KILLFOCUS/EN_SETFOCUS.
TLM_API HWND SetFocus(HWND hWnd);
/// The window with the calling thread's keyboard focus, or null.
TLM_API HWND GetFocus();
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
/// Plays a tone (recorded: tlm::platform::RecordedBeeps; no sound device is used).
TLM_API BOOL Beep(DWORD dwFreq, DWORD dwDuration);
#define WM_HELP 0x0053u
#define WM_CONTEXTMENU 0x007Bu
#define HELPINFO_WINDOW 0x0001
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_CONTEXTPOPUP 0x0008u
#define HELP_WM_HELP 0x000Cu
/// Asks the first help system for a topic of a help file (recorded: tlm::platform::RecordedHelp).
TLM_API BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
#define HH_DISPLAY_TOPIC 0x0000u
#define HH_HELP_CONTEXT 0x000Fu
#define HH_TP_HELP_CONTEXTMENU 0x0010u
#define HH_CLOSE_ALL 0x0012u
/// Asks the second help system (recorded: tlm::platform::RecordedHelp); answers null, since no
/// help viewer runs here.
TLM_API HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

// ---- Atoms, hot keys, input, cursors ---------------------------------------------------------
#define MAKEINTATOM(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
/// Adds a global atom (or counts one more use of an existing name, without case); 0 on failure.
TLM_API ATOM GlobalAddAtomW(LPCWSTR lpString);
/// Releases one use of an atom; 0 on success, the atom itself when it is unknown.
TLM_API ATOM GlobalDeleteAtom(ATOM nAtom);
/// The atom of a name, or 0.
TLM_API ATOM GlobalFindAtomW(LPCWSTR lpString);

#define MOD_ALT 0x0001u
#define MOD_CONTROL 0x0002u
#define MOD_SHIFT 0x0004u
#define MOD_WIN 0x0008u
#define MOD_NOREPEAT 0x4000u
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_DOWN 0x28
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
/// Registers a hot key for a window; FALSE with ERROR_HOTKEY_ALREADY_REGISTERED when the
/// combination or the (window, id) pair is taken, ERROR_INVALID_WINDOW_HANDLE for no window.
TLM_API BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
/// Removes the hot key (window, id); FALSE with ERROR_HOTKEY_NOT_REGISTERED when there is none.
TLM_API BOOL UnregisterHotKey(HWND hWnd, int id);

#define INPUT_MOUSE 0u
#define INPUT_KEYBOARD 1u
#define KEYEVENTF_EXTENDEDKEY 0x0001u
#define KEYEVENTF_KEYUP 0x0002u
struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
  };
};
using LPINPUT = INPUT*;
/// Records a batch of synthetic input (tlm::platform::RecordedInput) and plays its key events:
/// a key pressed while exactly the modifiers of a registered hot key are down posts WM_HOTKEY
/// to the hot key's window. The events queued, 0 with ERROR_INVALID_PARAMETER for a bad size.
TLM_API UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize);

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HAND MAKEINTRESOURCEW(32649)
/// The calling thread's cursor, or null when none is shown.
TLM_API HCURSOR GetCursor();
/// Shows a cursor (null hides it) and answers the previous one.
TLM_API HCURSOR SetCursor(HCURSOR hCursor);
/// A standard cursor (null module; the same handle for every caller) or a module's cursor
/// resource; null when there is none.
TLM_API HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);

// ---- Activation contexts ---------------------------------------------------------------------
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008u
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080u
struct ACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
};
using PCACTCTXW = const ACTCTXW*;
/// An activation context from the manifest resource (RT_MANIFEST) of a module file (lpSource) or
/// of hModule; INVALID_HANDLE_VALUE with ERROR_RESOURCE_*_NOT_FOUND when it has none.
TLM_API HANDLE CreateActCtxW(PCACTCTXW pActCtx);
TLM_API void ReleaseActCtx(HANDLE hActCtx);
/// Pushes a context (null: none) on the calling thread's stack; the cookie ends it.
TLM_API BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie);
/// Pops the activation of that cookie; FALSE with ERROR_INVALID_PARAMETER when it is not the
/// innermost one.
TLM_API BOOL DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);
/// The calling thread's active context (a handle that needs no release here), or null.
TLM_API BOOL GetCurrentActCtx(HANDLE* lphActCtx);

// ---- Device contexts: a model that draws nowhere and records what is drawn -------------------
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_MENUTEXT 7
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_GRAYTEXT 17
#define CLR_INVALID 0xFFFFFFFFu
#define PS_SOLID 0
#define PS_DASH 1
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define TRANSPARENT 1
#define OPAQUE 2
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))
#define HORZRES 8
#define VERTRES 10
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define PASSTHROUGH 19
#define SP_ERROR (-1)
struct DEVMODEW;
struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
/// A device context of a printer (`pwszDevice`) for printing, with `pdm` (null: the printer's
/// stored DEVMODE) as its settings; the driver and port names are not used. Null with the
/// spooler's error when the printer does not open.
TLM_API HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
/// The same for queries only: it keeps items and answers escapes, but never starts a document.
TLM_API HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
/// Gives a printer device context new settings between pages (the driver may hand back its own
/// DEVMODE for them); `hdc` on success, null when the context is none, in a page or `lpdm` is
/// not sane, or the driver refused it.
TLM_API HDC ResetDCW(HDC hdc, const DEVMODEW* lpdm);
/// A printer escape: the job-data items, the macro record and the rendering query, and
/// PASSTHROUGH (a 16-bit count, then the bytes) into the job's spool file. Positive on success,
/// 0 for an escape the device does not do, SP_ERROR for one it refuses.
TLM_API int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
/// The older form: PASSTHROUGH reads its count from the buffer's first 16 bits.
TLM_API int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);
/// Starts a job of the printer (datatype RAW unless named): its id, SP_ERROR on failure.
TLM_API int StartDocW(HDC hdc, const DOCINFOW* lpdi);
TLM_API int StartPage(HDC hdc);
TLM_API int EndPage(HDC hdc);
/// Ends the job; writes the job's item list beside its spool file.
TLM_API int EndDoc(HDC hdc);
/// Removes the job being printed.
TLM_API int AbortDoc(HDC hdc);
/// A device context of a window's client area (null: the screen); release it with ReleaseDC.
TLM_API HDC GetDC(HWND hWnd);
TLM_API int ReleaseDC(HWND hWnd, HDC hDC);
TLM_API HDC CreateCompatibleDC(HDC hdc);
TLM_API BOOL DeleteDC(HDC hdc);
/// A world transform of GDI: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
  FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
};
/// Selects a font, pen or brush; answers the object of that kind selected before, or
/// HGDI_ERROR for an unknown object or DC.
TLM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
TLM_API BOOL DeleteObject(HGDIOBJ ho);
TLM_API HGDIOBJ GetStockObject(int i);
TLM_API HFONT CreateFontIndirectW(const LOGFONTW* lplf);
TLM_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
TLM_API HBRUSH CreateSolidBrush(COLORREF color);
/// Fixed metrics: every character is 8 units wide and 16 high, whatever the font.
TLM_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
TLM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
TLM_API COLORREF GetTextColor(HDC hdc);
TLM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
TLM_API COLORREF GetBkColor(HDC hdc);
TLM_API int SetBkMode(HDC hdc, int mode);
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_RTLREADING 0x00020000u
#define DT_HIDEPREFIX 0x00100000u
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};
using LPDRAWTEXTPARAMS = DRAWTEXTPARAMS*;
/// Draws (records) text in a rectangle with the fixed metrics: lines end at line breaks unless
/// DT_SINGLELINE; "&" marks a prefix unless DT_NOPREFIX ("&&" is one "&"); DT_END_ELLIPSIS cuts
/// each too-wide line and ends it with "...", which DT_MODIFYSTRING writes back into the text
/// (the buffer must hold four more characters); DT_CALCRECT only measures, widening or narrowing
/// the rectangle's right and setting its bottom. Answers the height of the text.
TLM_API int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp);
/// Draws text in a rectangle with the selected font's own advances and line height (the fixed
/// metrics on a window's DC): lines end at line breaks unless DT_SINGLELINE, and with
/// DT_WORDBREAK also at the last space before the rectangle's right (a word wider than the
/// rectangle keeps a line of its own); DT_LEFT, DT_CENTER or DT_RIGHT place each line; "&" marks
/// a prefix unless DT_NOPREFIX. Each line is put in visual order (right-to-left runs reversed,
/// mirrored brackets), its base direction right-to-left with DT_RTLREADING, else that of its
/// first strong character. Each line is drawn with TextOutW, so inside a path bracket its
/// outlines join the path. DT_CALCRECT only measures: the rectangle's right becomes its left
/// plus the widest line, its bottom its top plus the height. Answers the height of the text, 0
/// on failure.
TLM_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
/// Records the text with the DC's colours; ETO_OPAQUE fills the rectangle with the background.
TLM_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                         const INT* lpDx);
TLM_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
/// Records a line from the current position in the selected pen's colour.
TLM_API BOOL LineTo(HDC hdc, int x, int y);
/// Logical to device units: the model's mapping is the identity (MM_TEXT at 96 dots per inch).
TLM_API BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
TLM_API int GetDeviceCaps(HDC hdc, int index);
/// The colours of the classic scheme for the COLOR_* indexes; 0 for an unknown index.
TLM_API DWORD GetSysColor(int nIndex);

// ---- Menus -----------------------------------------------------------------------------------
#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_BITMAP 0x0004u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_OWNERDRAW 0x0100u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MFT_STRING MF_STRING
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_GRAYED 0x0003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_CHECKMARKS 0x0008u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u
#define MIIM_STRING 0x0040u
#define MIIM_FTYPE 0x0100u
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u
#define ODT_MENU 1u
#define ODT_LISTVIEW 102u
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
TLM_API HMENU CreatePopupMenu();
TLM_API HMENU CreateMenu();
TLM_API BOOL DestroyMenu(HMENU hMenu);
TLM_API BOOL IsMenu(HMENU hMenu);
/// Appends an item: MF_SEPARATOR, MF_OWNERDRAW (lpNewItem is the item data), MF_POPUP (the id is
/// the submenu) or a string; the state bits MF_GRAYED, MF_DISABLED, MF_CHECKED are kept.
TLM_API BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
TLM_API BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
TLM_API BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, MENUITEMINFOW* lpmii);
TLM_API BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                                HBITMAP hBitmapChecked);
TLM_API int GetMenuItemCount(HMENU hMenu);
TLM_API UINT GetMenuItemID(HMENU hMenu, int nPos);
/// The state and type bits of an item; (UINT)-1 for no such item.
TLM_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
/// The check-mark bitmap size: width in the low word, height in the high word.
TLM_API LONG GetMenuCheckMarkDimensions();
/// Shows a popup menu for the owner: owner-drawn items are measured (WM_MEASUREITEM) and drawn
/// (WM_DRAWITEM, ODA_DRAWENTIRE) through the owner, then the process's menu host chooses; the
/// chosen item is drawn highlighted (ODA_SELECT, ODS_SELECTED). With TPM_RETURNCMD the answer is
/// the chosen id (0 when dismissed), else WM_COMMAND is posted to the owner and the answer is
/// nonzero when an item was chosen.
TLM_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
TLM_API BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, TPMPARAMS* lptpm);

// ---- Common controls: the list view ("SysListView32") and progress bar ("msctls_progress32") ---
#define WC_LISTVIEWW u"SysListView32"
#define PROGRESS_CLASSW u"msctls_progress32"
#define WC_STATICW u"Static"
#define WC_BUTTONW u"Button"
#define WC_DIALOGW u"#32770"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2u)
#define NM_DBLCLK (NM_FIRST - 3u)
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1u)
#define LVN_DELETEITEM (LVN_FIRST - 3u)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4u)
#define LVN_COLUMNCLICK (LVN_FIRST - 8u)

#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_NOSORTHEADER 0x8000u
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_STATEIMAGEMASK 0xF000u
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1

#define LVM_FIRST 0x1000u
#define LVM_SETIMAGELIST (LVM_FIRST + 3u)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4u)
#define LVM_DELETEITEM (LVM_FIRST + 8u)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9u)
#define LVM_GETNEXTITEM (LVM_FIRST + 12u)
#define LVM_GETITEMRECT (LVM_FIRST + 14u)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19u)
#define LVM_SCROLL (LVM_FIRST + 20u)
#define LVM_DELETECOLUMN (LVM_FIRST + 28u)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29u)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30u)
#define LVM_UPDATE (LVM_FIRST + 42u)
#define LVM_SETITEMSTATE (LVM_FIRST + 43u)
#define LVM_GETITEMSTATE (LVM_FIRST + 44u)
#define LVM_SORTITEMS (LVM_FIRST + 48u)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50u)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54u)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55u)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56u)
#define LVM_APPROXIMATEVIEWRECT (LVM_FIRST + 64u)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67u)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66u)
#define LVM_GETITEMW (LVM_FIRST + 75u)
#define LVM_SETITEMW (LVM_FIRST + 76u)
#define LVM_INSERTITEMW (LVM_FIRST + 77u)
#define LVM_FINDITEMW (LVM_FIRST + 83u)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87u)
#define LVM_GETCOLUMNW (LVM_FIRST + 95u)
#define LVM_SETCOLUMNW (LVM_FIRST + 96u)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97u)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115u)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116u)

struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
TLM_DECLARE_HANDLE(HIMAGELIST);

#define PBM_SETRANGE (WM_USER + 1u)
#define PBM_SETPOS (WM_USER + 2u)
#define PBM_DELTAPOS (WM_USER + 3u)
#define PBM_SETSTEP (WM_USER + 4u)
#define PBM_STEPIT (WM_USER + 5u)
#define PBM_SETRANGE32 (WM_USER + 6u)
#define PBM_GETRANGE (WM_USER + 7u)
#define PBM_GETPOS (WM_USER + 8u)

namespace tlm::platform {

/// Shows message boxes for the process. Hosts are called on the showing thread and must be
/// safe to call from several threads at once.
class IMessageBoxHost {
 public:
  virtual ~IMessageBoxHost() = default;
  /// Shows one box and answers the id of the button chosen.
  virtual int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) = 0;
};

/// Makes `host` the dialog host of the process; null restores the default host.
void SetMessageBoxHost(std::shared_ptr<IMessageBoxHost> host);
/// The dialog host in use.
std::shared_ptr<IMessageBoxHost> GetMessageBoxHost();

/// The buttons of a style's button set in their order; empty for an unknown set.
std::vector<int> MessageBoxButtons(UINT type);
/// The id of the style's default button (MB_DEFBUTTONn of its set, the first when n is beyond
/// the set); 0 for an unknown set.
int DefaultButtonId(UINT type);

/// The host of a process that may not show UI: writes "tlm: <caption>: <text>" as one line to
/// stderr (line breaks and other control characters become blanks) and answers the default button.
class LogMessageBoxHost : public IMessageBoxHost {
 public:
  int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
};

/// A host for tests: records every call and answers scripted ids in order, then the default
/// button of each further box.
class RecordingMessageBoxHost : public IMessageBoxHost {
 public:
  struct Call {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
  };

  int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
  /// Queues the answers of the next boxes.
  void Script(std::vector<int> answers);
  /// The calls so far, oldest first.
  std::vector<Call> Calls() const;
  /// Forgets the calls and the queued answers.
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<Call> calls_;
  std::vector<int> answers_;
};

/// Puts a RecordingMessageBoxHost in place for the lifetime of the object and restores the
/// host that was there before.
class ScopedRecordingMessageBoxHost {
 public:
  ScopedRecordingMessageBoxHost();
  ~ScopedRecordingMessageBoxHost();
  ScopedRecordingMessageBoxHost(const ScopedRecordingMessageBoxHost&) = delete;
  ScopedRecordingMessageBoxHost& operator=(const ScopedRecordingMessageBoxHost&) = delete;
  RecordingMessageBoxHost& operator*() const { return *host_; }
  RecordingMessageBoxHost* operator->() const { return host_.get(); }

 private:
  std::shared_ptr<RecordingMessageBoxHost> host_;
  std::shared_ptr<IMessageBoxHost> previous_;
};

/// Whether the process may show UI: the test override when set, else the host profile's
/// [ui] interactive (on, off, auto); auto means a display ($DISPLAY or $WAYLAND_DISPLAY) or a
/// terminal on stdin, stdout or stderr.
bool IsInteractiveProcess();
/// Fixes the answer of IsInteractiveProcess (tests); nullopt removes the override.
void SetInteractiveOverride(std::optional<bool> interactive);

/// The layer's windows: a process-wide table of HWND values with a text, a parent and an owner.
/// Handles are never reused, so a destroyed window stays unknown.
class WindowTable {
 public:
  /// Adds a window; `parent` null makes it a top-level window (a child of the desktop).
  /// Null when the parent or the owner is not a window.
  static HWND Create(std::u16string_view text, HWND parent = nullptr, HWND owner = nullptr);
  /// Removes a window and its children; false for an unknown window or the desktop.
  static bool Destroy(HWND window);
  /// Makes a window the foreground and active one (null clears both).
  static void SetForeground(HWND window);
};

/// Chooses the item of a popup menu that TrackPopupMenu shows. Hosts are called on the showing
/// thread after the owner-drawn items were measured and drawn.
class IMenuHost {
 public:
  /// One item as the menu shows it.
  struct Item {
    UINT id;
    UINT flags;  // MF_* type and state bits
    std::u16string text;
    SIZE measured;  // the owner's WM_MEASUREITEM answer for an owner-drawn item, else 0 by 0
  };
  /// One TrackPopupMenu call.
  struct Request {
    HMENU menu;
    HWND owner;
    POINT at;
    UINT flags;
    std::vector<Item> items;
  };
  virtual ~IMenuHost() = default;
  /// The id of the item chosen, 0 when the menu is dismissed.
  virtual UINT Choose(Request const& request) = 0;
};

/// Makes `host` the menu host of the process; null restores the default host, which dismisses
/// every menu (a process that shows no UI).
void SetMenuHost(std::shared_ptr<IMenuHost> host);

/// A menu host for tests: records every request and answers scripted ids in order, then 0.
class RecordingMenuHost : public IMenuHost {
 public:
  UINT Choose(Request const& request) override;
  void Script(std::vector<UINT> ids);
  std::vector<Request> Requests() const;

 private:
  mutable std::mutex lock_;
  std::vector<Request> requests_;
  std::vector<UINT> ids_;
};

/// Puts a RecordingMenuHost in place for the lifetime of the object and restores the previous host.
class ScopedRecordingMenuHost {
 public:
  ScopedRecordingMenuHost();
  ~ScopedRecordingMenuHost();
  ScopedRecordingMenuHost(const ScopedRecordingMenuHost&) = delete;
  ScopedRecordingMenuHost& operator=(const ScopedRecordingMenuHost&) = delete;
  RecordingMenuHost* operator->() const { return host_.get(); }

 private:
  std::shared_ptr<RecordingMenuHost> host_;
  std::shared_ptr<IMenuHost> previous_;
};

/// One drawing operation recorded by a device context of the model.
struct DrawOp {
  enum Kind { Text, Line } kind;
  HDC dc;
  std::u16string text;  // Text: the characters
  RECT rect;            // Text: the opaque rectangle (empty when not opaque)
  POINT from;           // Text: the start; Line: the start
  POINT to;             // Line: the end
  COLORREF color;       // Text: the text colour; Line: the pen colour
  COLORREF background;  // Text: the background colour when opaque
  bool opaque;
  HFONT font;
};
/// The operations recorded so far in the process, oldest first; TakeDrawing also forgets them.
std::vector<DrawOp> RecordedDrawing();
/// The macros a printer device context received through the macro escape, in the order they
/// were last sent: a macro sent again moves to the end instead of being kept twice.
std::vector<std::vector<BYTE>> RecordedMacros(HDC dc);
/// The LAN-fax escapes (fax options, recipients, cover sheet) a printer device context received,
/// each with its code, in order.
std::vector<std::pair<std::uint32_t, std::vector<BYTE>>> RecordedFaxEscapes(HDC dc);
/// What the rendering side of a printer device context received before it was deleted.
struct ClosedPrinterDc {
  std::u16string printer;
  std::map<std::int32_t, std::vector<BYTE>> items;  // per-job data items by number
  std::vector<std::vector<BYTE>> macros;           // macro escapes, in order
};
/// The printer device contexts deleted in the process, oldest first (the last 16 are kept).
std::vector<ClosedPrinterDc> RecordedClosedPrinterDcs();
/// Writes the item list of a job printed without a device context (the XPS print path, whose
/// rendering side is handed the job's items), as a printer device context writes its
/// document's at its end, secrets without their bytes. Only a job of `printer`; FALSE with the
/// last error set.
BOOL WriteJobItemList(HANDLE printer, DWORD job, const std::map<std::int32_t, std::vector<BYTE>>& items);
/// The document a printer device context is printing: its job and the pages begun in it so far
/// (a page counts from StartPage on). None for a context that is no printer's or prints nothing.
struct PrinterDcDocument {
  DWORD job;
  DWORD pagesBegun;
};
std::optional<PrinterDcDocument> PrinterDcDocumentOf(HDC dc);
std::vector<DrawOp> TakeDrawing();

/// The synthetic input batches sent in the process, oldest first; ClearRecordedInput forgets them.
std::vector<std::vector<INPUT>> RecordedInput();
void ClearRecordedInput();

/// The number of activation contexts created so far in the process.
unsigned CreatedActivationContexts();

/// Called on a dialog's thread once a modal dialog has finished WM_INITDIALOG (tests use it to
/// play the user: post WM_CLOSE, read controls). Null removes it.
void SetDialogHook(std::function<void(HWND)> hook);
/// Whether a modal dialog was ended (or is no dialog): a hook that played the user ends a dialog
/// its answers left open.
bool HasDialogEnded(HWND dialog);

/// One tone of Beep, in order.
struct BeepCall {
  DWORD frequency;
  DWORD duration;
};
/// The tones played in the process, oldest first; ClearRecordedBeeps forgets them.
std::vector<BeepCall> RecordedBeeps();
void ClearRecordedBeeps();
/// One call of a help system: WinHelpW (second false) or HtmlHelpW (second true).
struct HelpCall {
  bool second;
  HWND caller;
  std::u16string file;
  UINT command;
  ULONG_PTR data;
};
/// The help requests of the process, oldest first; ClearRecordedHelp forgets them.
std::vector<HelpCall> RecordedHelp();
void ClearRecordedHelp();

/// The positions a progress bar took, in order (PBM_SETPOS, PBM_DELTAPOS, PBM_STEPIT).
std::vector<int> ProgressPositions(HWND progress);

/// Plays a click (or double click) of the user on a list-view row (-1: empty space): a click
/// on a row focuses and selects it alone; then NM_CLICK or NM_DBLCLK reaches the parent.
void ClickListView(HWND listView, int item, bool doubleClick);

}  // namespace tlm::platform
