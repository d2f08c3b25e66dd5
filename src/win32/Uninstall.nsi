; The uninstaller, Uninstall.exe in the program's folder (or the folder /D names): removes what the
; installer made there and nothing else, and returns once that is done but for its own file.
; The program goes first: while it runs nothing is removed (Setup.nsh). Then each Start-menu
; shortcut that starts this folder's program and, once only the uninstaller is left, each
; Uninstall key that names this folder, the user's and the machine's. A running program's file can
; be neither deleted nor moved, so the uninstaller's own file and the folder are removed by its last
; step (UninstallFinish.cpp) once it has ended; the uninstaller waits until that step holds the lock
; the installer waits for. No path goes through a command processor.
!include Setup.nsh
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Uninstallation complete"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Project1 was removed from this computer."
!include MUI2.nsh
!define DELETE 0x00010000
!define SYNCHRONIZE 0x00100000
!define FILE_SHARE_READ_DELETE 5
!define OPEN_EXISTING 3
!define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
!define HANDLE_FLAG_INHERIT 1
!define CLSID_ShellLink {00021401-0000-0000-C000-000000000046}
!define IID_IShellLinkW {000214F9-0000-0000-C000-000000000046}
!define IID_IPersistFile {0000010B-0000-0000-C000-000000000046}
!define SLGP_RAWPATH 4

Name "Project1"
Caption "Project1 Uninstall"
VIAddVersionKey FileDescription "Project1 ${VERSION} uninstaller"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    MessageBox MB_YESNO|MB_ICONQUESTION "Remove Project1 from this computer?" /SD IDYES IDYES +2
    Quit
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR $EXEDIR
    ${EndIf}
FunctionEnd

; Deletes $SMPROGRAMS\Project1.lnk, of the present context, if it starts this folder's program.
Function RemoveShortcut
    StrCpy $2 ""
    System::Call "ole32::CoCreateInstance(g '${CLSID_ShellLink}', p 0, i 1, \
        g '${IID_IShellLinkW}', *p .r0) i .r3"
    ${If} $3 == 0
        ; IUnknown::QueryInterface, IPersistFile::Load, IShellLinkW::GetPath, IUnknown::Release
        System::Call "$0->0(g '${IID_IPersistFile}', *p .r1) i .r3"
        ${If} $3 == 0
            System::Call "$1->5(w '$SMPROGRAMS\Project1.lnk', i 0) i .r3"
            ${If} $3 == 0
                System::Call "$0->3(w .r2, i ${NSIS_MAX_STRLEN}, p 0, i ${SLGP_RAWPATH})"
            ${EndIf}
            System::Call "$1->2()"
        ${EndIf}
        System::Call "$0->2()"
    ${EndIf}
    ${If} $2 == "$INSTDIR\Project1.exe"
        Delete "$SMPROGRAMS\Project1.lnk"
    ${EndIf}
FunctionEnd

; Starts the last step from a temporary file that the system deletes once the step has ended, and
; waits until the step holds the lock; the step removes this program's file and the folder, and the
; user's Programs folder where it held the folder, once they are empty and this program has ended.
Function HandOver
    StrCpy $1 '"$INSTDIR"'
    ${GetParent} "$INSTDIR" $0
    ${If} $0 == "$LOCALAPPDATA\Programs"
        StrCpy $1 '$1 "$0"'
    ${EndIf}
    GetTempFileName $2
    File "/oname=$2" "${FINISH}"
    System::Call "kernel32::CreateFileW(w r2, i ${DELETE}, i ${FILE_SHARE_READ_DELETE}, p 0, \
        i ${OPEN_EXISTING}, i ${FILE_FLAG_DELETE_ON_CLOSE}, p 0) p .r3"
    System::Call "kernel32::GetCurrentProcess() p .r4"
    System::Call "kernel32::DuplicateHandle(p r4, p r4, p r4, *p .r5, i ${SYNCHRONIZE}, i 1, i 0)"
    System::Call "kernel32::CreateEventW(p 0, i 1, i 0, p 0) p .r6"
    System::Call "kernel32::SetHandleInformation(p r3, i ${HANDLE_FLAG_INHERIT}, \
        i ${HANDLE_FLAG_INHERIT})"
    System::Call "kernel32::SetHandleInformation(p r6, i ${HANDLE_FLAG_INHERIT}, \
        i ${HANDLE_FLAG_INHERIT})"
    StrCpy $7 '"$2" $5 $6 "${UNINSTALL_LOCK}" "$INSTDIR\Uninstall.exe" $1'
    System::Alloc 104 ; STARTUPINFOW
    Pop $8
    System::Call "*$8(i 104)"
    System::Alloc 24 ; PROCESS_INFORMATION
    Pop $9
    System::Call "kernel32::CreateProcessW(w r2, w r7, p 0, p 0, i 1, i 0, p 0, p 0, p r8, \
        p r9) i .r0"
    StrCpy $4 1
    ${If} $0 <> 0
        System::Call "*$9(p .r7, p .r8)"
        System::Call "kernel32::CloseHandle(p r8)"
        ; Set, or the step ended without the lock.
        System::Call "*(p r6, p r7) p .r8"
        System::Call "kernel32::WaitForMultipleObjects(i 2, p r8, i 0, i -1) i .r4"
        System::Free $8
        System::Call "kernel32::CloseHandle(p r7)"
    ${EndIf}
    System::Free $9
    System::Call "kernel32::CloseHandle(p r3)"
    System::Call "kernel32::CloseHandle(p r5)"
    System::Call "kernel32::CloseHandle(p r6)"
    ${If} $4 <> 0
        MessageBox MB_OK|MB_ICONSTOP \
            "The uninstaller could not start its last step: $INSTDIR\Uninstall.exe is left." \
            /SD IDOK
        SetErrorLevel 1
        Quit
    ${EndIf}
FunctionEnd

; Another file in the folder keeps the folder. The user's Uninstall key, which a new account lacks,
; goes too once it is empty.
Section
    Push $INSTDIR
    Call RemoveProgram
    SetShellVarContext all
    Call RemoveShortcut
    SetShellVarContext current
    Call RemoveShortcut
    Call HandOver
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
        DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
