; What the installer (Project1.nsi) and the uninstaller (Uninstall.nsi) share: 64-bit programs in
; UTF-16 that run with the rights the user has at the most, the Uninstall key, and their version
; resource. Both take from makensis the defines VERSION (1.0), VERSION_NUMBERS (1.0.0.0),
; COPYRIGHT, ICON and OUTFILE.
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

; For whom it is installed: "all" users or the "current" one. SHCTX and $SMPROGRAMS follow it.
Var Users
