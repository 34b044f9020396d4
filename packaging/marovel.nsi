; The Windows installer, Marovel-<version>-setup.exe: installs for the current user alone,
; without administrator rights, into %LOCALAPPDATA%\Programs\Marovel; adds a Start-menu entry
; and an entry in Apps & features; and, unless the user clears the choice, makes Marovel.scr the
; screen saver, keeping the previous one so that uninstalling puts it back.
;
; Built by the build (cmake/release.cmake) with
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DSTAGE=<folder of the packed files>
;            -DICON=<main.ico> -DOUTFILE=<setup.exe> marovel.nsi
; Both /S (silent) and the pages work for installing and uninstalling; the pages are in
; Japanese or English, as the system's language says. /NOSAVER leaves the screen saver choice
; out (cleared on the components page; a silent install then keeps the system's screen saver).
;
; The user's picture is never setup's to touch: the one chosen in the saver's settings lives
; wherever the user keeps it, and a b.bmp the user changed stays through an upgrade and an
; uninstall. Setup keeps the identity (size and CRC-32) of the b.bmp it installs, and
; replaces or removes only a b.bmp of that identity.

!ifndef VERSION | STAGE | ICON | OUTFILE
  !error "VERSION, STAGE, ICON and OUTFILE must be defined"
!endif
; The size of Uninstall.exe in KiB, rounded up, for the space the components page shows. The
; installer test fails when it no longer matches what is installed.
!define UNINSTALLER_KB 114

Unicode true
; The programs are 64-bit; so is the installer, which also lets it run where only 64-bit
; programs run.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Marovel"
!define PUBLISHER "Marovel developers"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\Marovel"
; Everything of Marovel's own under HKCU: the saver's settings and what setup remembers.
!define PRODUCT_KEY "Software\Marovel"
!define SETUP_KEY "Software\Marovel\Setup"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_SENDCHANGE 2
; What setup keeps of the b.bmp it installed: "size:crc32".
!define BACKGROUND_VALUE "Background"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Marovel"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Marovel.exe"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the default; the system's language picks another when it is listed.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString SaverChoice ${LANG_ENGLISH} "Use Marovel as my screen saver"
LangString SaverChoice ${LANG_JAPANESE} "Marovel をスクリーン セーバーとして使う"
LangString ProgramChoice ${LANG_ENGLISH} "Marovel (the program and the screen saver)"
LangString ProgramChoice ${LANG_JAPANESE} "Marovel (プログラムとスクリーン セーバー)"

; $R0, a file's path, becomes its identity: "size:crc32" in hexadecimal, read through a mapped
; view; "" when it cannot be opened (a missing file). The same for the installer and the
; uninstaller, whose functions need the un. prefix.
!macro FileIdentityFunction PREFIX
Function ${PREFIX}FileIdentity
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  System::Call 'kernel32::CreateFileW(w R0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p.r1'
  ${If} $1 P= -1
    StrCpy $R0 ""
  ${Else}
    System::Call 'kernel32::GetFileSizeEx(p r1, *l .r2)'
    StrCpy $4 0
    System::Call 'kernel32::CreateFileMappingW(p r1, p 0, i 2, i 0, i 0, p 0) p.r3'
    ${If} $3 P<> 0
      System::Call 'kernel32::MapViewOfFile(p r3, i 4, i 0, i 0, p 0) p.r0'
      ${If} $0 P<> 0
        System::Call 'ntdll::RtlComputeCrc32(i 0, p r0, i r2) i.r4'
        System::Call 'kernel32::UnmapViewOfFile(p r0)'
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
    IntFmt $4 "%08X" $4
    StrCpy $R0 "$2:$4"
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FileIdentityFunction ""
!insertmacro FileIdentityFunction "un."

; The files, the Start-menu entry, the uninstaller and the Apps & features entry.
Section "$(ProgramChoice)" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; Uninstalling removes the programs folder and the list of uninstall entries too, when
  ; they are empty and setup made them.
  ${IfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
    WriteRegDWORD HKCU "${SETUP_KEY}" "MadeProgramsFolder" 1
  ${EndIf}
  ClearErrors
  EnumRegKey $0 HKCU "${UNINSTALL_PARENT}" 0
  ${If} ${Errors}
    WriteRegDWORD HKCU "${SETUP_KEY}" "MadeUninstallList" 1
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${STAGE}\Marovel.exe"
  File "${STAGE}\Marovel.scr"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  ; b.bmp is unpacked here, in the section, so that its size is counted in the section's.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${STAGE}\b.bmp"
  SetOutPath "$INSTDIR"
  Call InstallBackground
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The section's size counts the files above; the uninstaller is written, not unpacked, so
  ; its size is added: that of this script's uninstaller, rounded up to whole KiB.
  AddSize ${UNINSTALLER_KB}
  ; Started from the Start menu, Marovel.exe finds b.bmp in its working folder: $INSTDIR.
  CreateShortcut "$SMPROGRAMS\Marovel.lnk" "$INSTDIR\Marovel.exe" "" "$INSTDIR\Marovel.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Marovel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size the components page showed ("Space required"), so the two agree.
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The default picture, unpacked into $PLUGINSDIR, goes in where there is no b.bmp, or where b.bmp is still the one setup
; put there (or already this one); a b.bmp of any other content is the user's and stays.
Function InstallBackground
  Push $0
  Push $R0
  Push $R1
  StrCpy $R0 "$PLUGINSDIR\b.bmp"
  Call FileIdentity
  StrCpy $R1 $R0
  StrCpy $R0 "$INSTDIR\b.bmp"
  Call FileIdentity
  ClearErrors
  ReadRegStr $0 HKCU "${SETUP_KEY}" "${BACKGROUND_VALUE}"
  ${If} $R0 == ""
  ${OrIf} $R0 == $R1
  ${OrIf} $R0 == $0
    CopyFiles /SILENT "$PLUGINSDIR\b.bmp" "$INSTDIR"
  ${Else}
    DetailPrint "b.bmp has been changed: kept as it is"
  ${EndIf}
  WriteRegStr HKCU "${SETUP_KEY}" "${BACKGROUND_VALUE}" $R1
  Pop $R1
  Pop $R0
  Pop $0
FunctionEnd

; The screen saver setting. Windows starts the saver by the command line this value holds
; and writes it itself as the short (8.3) path, which has no spaces to quote; GetFullPathName
; /SHORT gives the long path where the volume keeps no short names.
Section "$(SaverChoice)" SecSaver
  GetFullPathName /SHORT $0 "$INSTDIR\Marovel.scr"
  ClearErrors
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    StrCpy $1 ""
  ${EndIf}
  ; A second install over the first keeps what was there before the first.
  ${If} $1 != $0
  ${AndIf} $1 != "$INSTDIR\Marovel.scr"
    DeleteRegKey HKCU "${SETUP_KEY}\Before"
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${SETUP_KEY}\Before" "SCRNSAVE.EXE" $1
    ${EndIf}
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${SETUP_KEY}\Before" "ScreenSaveActive" $1
    ${EndIf}
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  WriteRegStr HKCU "${SETUP_KEY}" "ScreenSaver" $0
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_SENDCHANGE})'
SectionEnd

; /NOSAVER on the command line clears the screen saver choice, for a silent install too.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOSAVER" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecSaver}
  ${EndIf}
FunctionEnd

; Puts a value of the desktop key back as it was kept, or removes it when there was none.
!macro RestoreDesktopValue NAME
  ClearErrors
  ReadRegStr $2 HKCU "${SETUP_KEY}\Before" "${NAME}"
  ${If} ${Errors}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "${NAME}"
  ${Else}
    WriteRegStr HKCU "${DESKTOP_KEY}" "${NAME}" $2
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext current
  ; The screen saver goes back to what it was, but only while it still names Marovel's: a
  ; saver the user picked since is theirs.
  ClearErrors
  ReadRegStr $0 HKCU "${SETUP_KEY}" "ScreenSaver"
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
  ${AndIf} $1 == $0
    !insertmacro RestoreDesktopValue "SCRNSAVE.EXE"
    !insertmacro RestoreDesktopValue "ScreenSaveActive"
    ReadRegStr $2 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${If} $2 == "1"
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_SENDCHANGE})'
    ${Else}
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_SENDCHANGE})'
    ${EndIf}
  ${EndIf}
  ReadRegDWORD $3 HKCU "${SETUP_KEY}" "MadeProgramsFolder"
  ReadRegDWORD $4 HKCU "${SETUP_KEY}" "MadeUninstallList"
  ; b.bmp goes only while it is the one setup installed.
  ReadRegStr $5 HKCU "${SETUP_KEY}" "${BACKGROUND_VALUE}"
  StrCpy $R0 "$INSTDIR\b.bmp"
  Call un.FileIdentity
  ${If} $5 != ""
  ${AndIf} $R0 == $5
    Delete "$INSTDIR\b.bmp"
  ${EndIf}

  Delete "$INSTDIR\Marovel.exe"
  Delete "$INSTDIR\Marovel.scr"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: files the user put there (a changed b.bmp too) stay, and so does the
  ; folder.
  RMDir "$INSTDIR"
  ${If} $3 == 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  Delete "$SMPROGRAMS\Marovel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $4 == 1
    DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
  ${EndIf}
  DeleteRegKey HKCU "${PRODUCT_KEY}"
SectionEnd
