; The Windows installer: Project1.exe in its own folder, a Start-menu shortcut and the uninstaller
; (Uninstall.nsi), which Apps & features lists. Made by the build (the "installer" target) with
; NSIS's makensis, with the defines of Setup.nsh and PROGRAM and UNINSTALLER, the files it
; installs.
;
; An administrator installs for every user: Program Files, the common Start menu, the machine's
; Uninstall key. Anyone else, or an administrator who says /CurrentUser, installs for themselves
; alone, with no elevation: the user's Programs folder (%LOCALAPPDATA%\Programs), their own Start
; menu and Uninstall key. /S installs silently; /D=FOLDER picks the folder. An installed copy of
; the same kind is replaced in its folder, or removed from it when /D names another, so that one
; entry names one install; while that copy's program runs nothing is installed (Setup.nsh).
!include Setup.nsh
!include MUI2.nsh

; For whom it is installed: "all" users or the "current" one. SHCTX and $SMPROGRAMS follow it.
Var Users

Name "Project1"
VIAddVersionKey FileDescription "Project1 ${VERSION} installer"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ; An uninstall that has just returned may still be removing its own file and folder.
    System::Call "kernel32::CreateMutexW(p 0, i 0, w '${UNINSTALL_LOCK}') p .r0"
    System::Call "kernel32::WaitForSingleObject(p r0, i -1)"
    System::Call "kernel32::ReleaseMutex(p r0)"
    System::Call "kernel32::CloseHandle(p r0)"
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${If} ${Errors}
        UserInfo::GetAccountType
        Pop $R1
        ${If} $R1 == "Admin"
            StrCpy $Users "all"
        ${Else}
            StrCpy $Users "current"
        ${EndIf}
    ${Else}
        StrCpy $Users "current"
    ${EndIf}
    ; Read while the context is the user's: for every user it would be the common one.
    StrCpy $R2 "$LOCALAPPDATA\Programs\Project1"
    ${If} $Users == "all"
        SetShellVarContext all
        StrCpy $R2 "$PROGRAMFILES64\Project1"
    ${EndIf}
    ; /D=FOLDER wins; else the folder of the copy installed before; else the default.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR $R2
    ${EndIf}
FunctionEnd

Section
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        Push $0
        Call RemoveProgram
        Delete "$0\Uninstall.exe"
        RMDir "$0"
    ${EndIf}
    SetOutPath "$INSTDIR"
    File "/oname=Project1.exe" "${PROGRAM}"
    File "/oname=Uninstall.exe" "${UNINSTALLER}"
    ; Started from the shortcut, the program opens in its own folder.
    CreateShortcut "$SMPROGRAMS\Project1.lnk" "$INSTDIR\Project1.exe" "" "$INSTDIR\Project1.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Project1"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Project1.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Project1 maintainers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB: the two programs the folder holds.
    ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd
