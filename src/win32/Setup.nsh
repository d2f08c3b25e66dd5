; What the installer (Project1.nsi) and the uninstaller (Uninstall.nsi) share: 64-bit programs in
; UTF-16 that run with the rights the user has at the most, the Uninstall key, the uninstaller's
; lock, the removal of the program, and their version resource. Both take from makensis the
; defines VERSION (1.0), VERSION_NUMBERS (1.0.0.0), COPYRIGHT, ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel highest
ManifestDPIAware true
ManifestSupportedOS all

!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\Project1"

OutFile "${OUTFILE}"
BrandingText "Project1 ${VERSION}"
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey ProductName "Project1"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey CompanyName "Project1 maintainers"
VIAddVersionKey LegalCopyright "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING

; Held by the uninstaller's last step while it removes the uninstaller's own file and folder; the
; installer waits for it.
!define UNINSTALL_LOCK "Project1 uninstall"

; Deletes the program from the folder on the stack. While the program runs there its file stays
; (as it does where the user may not delete it): the dialog asks to close it and retry; silently,
; or when the user cancels, this program ends with status 2, before it removes anything else.
Function RemoveProgram
    Exch $0
    ${Do}
        Delete "$0\Project1.exe"
        ${IfNot} ${FileExists} "$0\Project1.exe"
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Project1 could not be removed from $0: close it if it runs, then retry." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Quit
        retry:
    ${Loop}
    Pop $0
FunctionEnd
