{ The peer of the whole-conversion benchmark: Free Pascal's own reader of text forms,
  ObjectTextToBinary of its Classes unit, from memory to memory.
  Usage: text_peer FORMFILE RUNS
  Prints the best time of RUNS readings in seconds and the size of the binary form written. }
program text_peer;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils;

var
  Input, Output: TMemoryStream;
  Run, Runs: Integer;
  Started: QWord;
  Seconds, Best: Double;
begin
  Runs := StrToIntDef(ParamStr(2), 1);
  Input := TMemoryStream.Create;
  Output := TMemoryStream.Create;
  try
    Input.LoadFromFile(ParamStr(1));
    Best := 1e30;
    for Run := 1 to Runs do
    begin
      Input.Position := 0;
      Output.Clear;
      Started := GetTickCount64;
      ObjectTextToBinary(Input, Output);
      Seconds := (GetTickCount64 - Started) / 1000.0;
      if Seconds < Best then
        Best := Seconds;
    end;
    WriteLn(Best:0:3, ' ', Output.Size);
  finally
    Output.Free;
    Input.Free;
  end;
end.
