@echo off
rem Runs every test program of this pack on this machine and ends with one line:
rem "N passed, N failed". Nothing needs to be installed; run it from any folder.
rem Each program writes what it passed and failed to its own tally file; a program
rem that ends without one (it crashed or hung up), or with an exit code that its tally
rem does not explain, counts as one failure.
setlocal
cd /d "%~dp0"
rem The tests read and write Japanese text as a Japanese system does: they need the
rem ANSI code page 932, which the system locale for non-Unicode programs sets.
set acp=
for /f "tokens=3" %%c in ('reg query "HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage" /v ACP 2^>nul') do set acp=%%c
if not "%acp%"=="932" goto :needs932
set passed=0
set failed=0
for %%p in (plugin_tests.exe paint_tests.exe) do call :run %%p
echo %passed% passed, %failed% failed
if not "%failed%"=="0" exit /b 1
exit /b 0

:run
set tally=%~dp0%~n1.tally
if exist "%tally%" del "%tally%"
set POMERY_TEST_TALLY=%tally%
echo === %1
"%~dp0%1"
set code=%errorlevel%
set POMERY_TEST_TALLY=
if not exist "%tally%" (
    echo %1 ended without its results
    set /a failed+=1
    goto :eof
)
set tallyFailed=0
for /f "usebackq tokens=1,2" %%a in ("%tally%") do (
    set /a passed+=%%a
    set /a failed+=%%b
    set tallyFailed=%%b
)
del "%tally%"
if not "%code%"=="0" if "%tallyFailed%"=="0" (
    echo %1 ended with exit code %code%
    set /a failed+=1
)
goto :eof

rem The message is UTF-8, read after the switch to it, so that any system shows it;
rem its English half shows even where the switch fails.
:needs932
chcp 65001 >nul
echo コードページ 932（日本語）が必要です / needs code page 932 (Japanese)
exit /b 2
