; The uninstaller, Uninstall.exe in the program's folder: removes what the installer made and
; nothing else. It cannot remove itself while it runs, so it hands over to a copy of itself in a
; temporary folder, run by the system's command processor, which removes that folder once the
; copy has ended; the copy waits for the first to end before it removes the program's folder.
; Nothing is left for a restart to delete.
!include Setup.nsh
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Uninstallation complete"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Project1 was removed from this computer."
!include MUI2.nsh
!define DETACHED_PROCESS 0x00000008
!define SYNCHRONIZE 0x00100000

Name "Project1"
Caption "Project1 Uninstall"
VIAddVersionKey FileDescription "Project1 ${VERSION} uninstaller"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Copies this program into a new temporary folder and starts the copy for the program's folder,
; through the command processor, which waits for it and then removes its folder.
Function HandOver
    GetTempFileName $R2
    Delete $R2
    CreateDirectory $R2
    CopyFiles /SILENT "$EXEPATH" "$R2\Uninstall.exe"
    System::Call "kernel32::GetCurrentProcessId() i .R3"
    StrCpy $R4 ""
    ${If} ${Silent}
        StrCpy $R4 "/S "
    ${EndIf}
    ; Without a console the command processor prints nothing and opens no window.
    StrCpy $R5 '"$SYSDIR\cmd.exe" /d /c ""$R2\Uninstall.exe" $R4/After=$R3 /D=$EXEDIR& rmdir /s /q "$R2""'
    System::Alloc 104 ; STARTUPINFOW
    Pop $R6
    System::Call "*$R6(i 104)"
    System::Alloc 24 ; PROCESS_INFORMATION
    Pop $R7
    System::Call "kernel32::CreateProcessW(p 0, w R5, p 0, p 0, i 0, i ${DETACHED_PROCESS}, \
        p 0, p 0, p R6, p R7) i .R8"
    System::Call "*$R7(p .R3, p .R4)"
    System::Free $R6
    System::Free $R7
    ${If} $R8 == 0
        RMDir /r $R2
        MessageBox MB_OK|MB_ICONSTOP "Project1 could not be removed: no command processor." /SD IDOK
        SetErrorLevel 1
        Quit
    ${EndIf}
    System::Call "kernel32::CloseHandle(p R3)"
    System::Call "kernel32::CloseHandle(p R4)"
FunctionEnd

Function .onInit
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/After=" $R1
    ${If} ${Errors}
        MessageBox MB_YESNO|MB_ICONQUESTION "Remove Project1 from this computer?" /SD IDYES \
            IDYES +2
        Quit
        Call HandOver
        SetErrorLevel 0
        Quit
    ${EndIf}
    ; The copy, for the folder /D names: it waits until the first has ended.
    System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i R1) p .R5"
    ${If} $R5 P<> 0
        System::Call "kernel32::WaitForSingleObject(p R5, i -1)"
        System::Call "kernel32::CloseHandle(p R5)"
    ${EndIf}
    ; The machine's key naming the folder tells an installation for every user.
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 == $INSTDIR
        StrCpy $Users "all"
        SetShellVarContext all
    ${Else}
        StrCpy $Users "current"
    ${EndIf}
FunctionEnd

; Another file in the folder keeps the folder. The user's Programs folder and Uninstall key, which
; a new account lacks, go too once they are empty.
Section
    Delete "$SMPROGRAMS\Project1.lnk"
    Delete "$INSTDIR\Project1.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${If} $Users == "current"
        RMDir "$LOCALAPPDATA\Programs"
        DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
    ${EndIf}
SectionEnd
