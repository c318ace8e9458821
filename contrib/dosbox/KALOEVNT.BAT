@ECHO OFF
REM KALOEVNT.BAT: runs Kaloscope for a Spitfire board in DOSBox.
REM
REM DOSBox cannot start a host program, so this batch file asks the host:
REM it writes the flag file KALORUN.FLG in the board folder and waits
REM until kaloscope-watch on the host has run kaloscope and removed the
REM flag. Then RESCAN makes DOSBox read the drive again, so that the
REM board sees the new bulletins. Call it from the board's event.
REM
REM It assumes that the board folder is C:\SF and that drive C: is a host
REM folder mounted in DOSBox, for example in the [autoexec] part of
REM dosbox.conf:
REM     MOUNT C /srv/dosbox/c
REM and that the host runs:
REM     kaloscope-watch /srv/dosbox/c/SF
REM For a board elsewhere, change the two SET lines below.
SET KALODRV=C:
SET KALOFLAG=C:\SF\KALORUN.FLG
%KALODRV%
ECHO Kaloscope run asked by the board's event>%KALOFLAG%
ECHO Waiting for Kaloscope on the host ...
:WAIT
REM RESCAN in the loop as well: DOSBox then sees the host remove the flag.
RESCAN >NUL
IF EXIST %KALOFLAG% GOTO WAIT
RESCAN >NUL
ECHO Kaloscope has run.
SET KALOFLAG=
SET KALODRV=
