{ The peer of the benchmarks: Free Pascal's own readers of form files, from memory to memory,
  ObjectResourceToText of its Classes unit for a binary form and ObjectTextToBinary for a text
  form.
  Usage: reader_peer binary|text FORMFILE RUNS
  Prints the best time of RUNS conversions in seconds and the size of what was written. }
program reader_peer;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils;

var
  Input, Output: TMemoryStream;
  Run, Runs: Integer;
  Started: QWord;
  Seconds, Best: Double;
  Text: Boolean;
begin
  Text := ParamStr(1) = 'text';
  Runs := StrToIntDef(ParamStr(3), 1);
  Input := TMemoryStream.Create;
  Output := TMemoryStream.Create;
  try
    Input.LoadFromFile(ParamStr(2));
    Best := 1e30;
    for Run := 1 to Runs do
    begin
      Input.Position := 0;
      Output.Clear;
      Started := GetTickCount64;
      if Text then
        ObjectTextToBinary(Input, Output)
      else
        ObjectResourceToText(Input, Output);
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
