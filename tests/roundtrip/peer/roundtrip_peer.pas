{ The LCL side of the round trip. A test program includes the generated procedure, registers
  the classes the form uses and calls RunRoundTrip with it. The program then writes three texts
  of the LCL's own text form:
    ParamStr(1)  the form the generated procedure built
    ParamStr(2)  the original form file, read by the LCL's reader into a fresh form
    ParamStr(3)  the original form file's stream as text, before it is read
  from the form file ParamStr(4). A failure ends the program with exit code 3 and one line on
  standard error: "<stage>: <message>", the stage being run, load or free.

  A probe program registers the classes the form uses and calls ProbeOriginal alone: it loads
  the form file ParamStr(1) as RunRoundTrip loads the original, writes it as RunRoundTrip writes
  the original to ParamStr(2), and fails the same way (stage load or free). A form it loads has
  only classes and properties the LCL has; run twice, it tells whether the LCL reads the form
  the same each time.

  A layout program registers the classes the form uses and calls LayoutOriginal: it loads the
  form file ParamStr(1) as the probe does, shows it at its designed size and lets the LCL lay it
  out, then writes to ParamStr(2) one line for each control, parents before children:
    NAME <tab> CLASS <tab> LEFT <tab> TOP <tab> WIDTH <tab> HEIGHT <tab> SHOWN
  its bounds in the form's client coordinates, SHOWN 1 when it and its parents are visible; the
  first line is the form's own: its name, class, 0, 0, client width and height. With a third
  parameter, the shown form's image is saved there as PNG. It fails as the probe does. }
unit roundtrip_peer;

{$mode delphi}{$H+}

interface

uses
  Classes, SysUtils, Controls, Forms, LResources;

procedure RunRoundTrip(CreateForm: TProcedure);
procedure ProbeOriginal;
procedure LayoutOriginal;

implementation

uses
  Graphics;

type
  THandlers = class
  public
    SkipUnknown: TPropertyNotFoundEvent;
    procedure ApplicationException(Sender: TObject; E: Exception);
    procedure FindMethod(Reader: TReader; const MethodName: string; var Address: Pointer;
      var Error: Boolean);
    procedure PropertyNotFound(Reader: TReader; Instance: TPersistent; var PropName: string;
      IsPath: Boolean; var Handled, Skip: Boolean);
  end;

var
  Handlers: THandlers;

procedure Fail(const Stage, Message: string);
begin
  WriteLn(StdErr, Stage, ': ', Message);
  Flush(StdErr);
  Halt(3);
end;

procedure FailWith(const Stage: string; E: Exception);
begin
  Fail(Stage, E.ClassName + ': ' + StringReplace(E.Message, LineEnding, ' ', [rfReplaceAll]));
end;

{ The application would show an error dialog and wait for an answer that never comes. }
procedure THandlers.ApplicationException(Sender: TObject; E: Exception);
begin
  FailWith('run', E);
end;

{ The original's events name methods of its own form class, which does not exist here: they
  stay unassigned, as the generated code leaves them (it writes them as comments). }
procedure THandlers.FindMethod(Reader: TReader; const MethodName: string; var Address: Pointer;
  var Error: Boolean);
begin
  Address := nil;
  Error := False;
end;

{ Properties the LCL's reader does not know: those the LCL itself skips (its VCL compatibility
  list), TextHeight and events, which the generated code leaves out as well. Anything else is an
  error: the generated code assigned it, so it compiled only because the LCL has it. }
procedure THandlers.PropertyNotFound(Reader: TReader; Instance: TPersistent; var PropName: string;
  IsPath: Boolean; var Handled, Skip: Boolean);
begin
  if Assigned(SkipUnknown) then
    SkipUnknown(Reader, Instance, PropName, IsPath, Handled, Skip);
  if Skip then
    Exit;
  if (PropName = 'TextHeight') or (Copy(PropName, 1, 2) = 'On') then
  begin
    Handled := True;
    Skip := True;
  end;
end;

procedure WriteText(Component: TComponent; const FileName: string);
var
  Output: TFileStream;
begin
  Output := TFileStream.Create(FileName, fmCreate);
  try
    WriteComponentAsTextToStream(Output, Component);
  finally
    Output.Free;
  end;
end;

{ The form the generated procedure created: it is owned by the application. }
function CreatedForm: TCustomForm;
var
  I: Integer;
begin
  for I := 0 to Application.ComponentCount - 1 do
    if Application.Components[I] is TCustomForm then
      Exit(TCustomForm(Application.Components[I]));
  raise Exception.Create('the generated procedure created no form');
end;

{ The component stream of a form file as the LCL reads a form: its text turned into binary by
  the LCL's own LRSObjectTextToBinary, as for a Lazarus form. A binary form file (its resource
  header skipped) is written as text first, as Lazarus takes a Delphi form: the LCL's reader
  takes none of the UTF-8 and wide strings of Delphi's binary streams. }
function ComponentStream(const FileName: string): TMemoryStream;
var
  Input, Binary: TMemoryStream;
  B: Byte;
begin
  Result := TMemoryStream.Create;
  Input := TMemoryStream.Create;
  Binary := TMemoryStream.Create;
  try
    Input.LoadFromFile(FileName);
    if (Input.Size > 0) and (PByte(Input.Memory)^ = $FF) then
    begin
      { type marker, resource type, the name up to its 0 byte, memory flags, data size }
      Input.Position := 3;
      repeat
        Input.ReadBuffer(B, 1);
      until B = 0;
      Input.Seek(6, soCurrent);
      Binary.CopyFrom(Input, Input.Size - Input.Position);
    end
    else if (Input.Size >= 4) and (CompareByte(Input.Memory^, 'TPF0', 4) = 0) then
      Binary.CopyFrom(Input, 0);
    if Binary.Size > 0 then
    begin
      Binary.Position := 0;
      Input.Clear;
      ObjectBinaryToText(Binary, Input);
      Input.Position := 0;
    end;
    LRSObjectTextToBinary(Input, Result);
    Result.Position := 0;
  finally
    Binary.Free;
    Input.Free;
  end;
end;

procedure WriteStreamText(Stream: TStream; const FileName: string);
var
  Output: TFileStream;
begin
  Output := TFileStream.Create(FileName, fmCreate);
  try
    Stream.Position := 0;
    LRSObjectBinaryToText(Stream, Output);
    Stream.Position := 0;
  finally
    Output.Free;
  end;
end;

{ The original form, owned by the application as the generated code's form is (a form with an
  owner does not write its DesignTimePPI). }
function LoadOriginal(Stream: TStream): TForm;
var
  Reader: TReader;
  DestroyDriver: Boolean;
begin
  Result := TForm.CreateNew(Application);
  DestroyDriver := False;
  Reader := CreateLRSReader(Stream, DestroyDriver);
  try
    Reader.OnFindMethod := Handlers.FindMethod;
    Handlers.SkipUnknown := Reader.OnPropertyNotFound;
    Reader.OnPropertyNotFound := Handlers.PropertyNotFound;
    Reader.ReadRootComponent(Result);
  finally
    if DestroyDriver then
      Reader.Driver.Free;
    Reader.Free;
  end;
end;

{ The design-time position of a component that is not a control: the designer keeps it for the
  component's icon, and the form run by code has no use for it. }
procedure ForgetDesignPositions(Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to Root.ComponentCount - 1 do
    if not (Root.Components[I] is TControl) then
      Root.Components[I].DesignInfo := 0;
end;

{ The stream a form was read from and the form, freed at the end; a failure there is the
  stage free. }
procedure FreeLoaded(Stream: TStream; Form: TCustomForm);
begin
  try
    Stream.Free;
    Form.Free;
  except
    on E: Exception do
      FailWith('free', E);
  end;
end;

procedure RunRoundTrip(CreateForm: TProcedure);
var
  Generated: TCustomForm;
  Original: TForm;
  Stream: TMemoryStream;
  Caption, OriginalName: string;
begin
  Generated := nil;
  Original := nil;
  Stream := nil;
  Application.OnException := Handlers.ApplicationException;
  try
    Application.Initialize;
    CreateForm();
    Generated := CreatedForm;
  except
    on E: Exception do
      FailWith('run', E);
  end;
  try
    Stream := ComponentStream(ParamStr(4));
    WriteStreamText(Stream, ParamStr(3));
    Original := LoadOriginal(Stream);
    ForgetDesignPositions(Original);
    WriteText(Original, ParamStr(2));
    OriginalName := Original.Name;
    FreeAndNil(Original);
  except
    on E: Exception do
      FailWith('load', E);
  end;
  try
    { The generated form is written with the original's name, which the application's forms
      cannot both have at once: references to a form are written by its name. Its caption is
      kept from the copy of the name. }
    Caption := Generated.Caption;
    Generated.Name := OriginalName;
    Generated.Caption := Caption;
    ForgetDesignPositions(Generated);
    WriteText(Generated, ParamStr(1));
  except
    on E: Exception do
      FailWith('run', E);
  end;
  FreeLoaded(Stream, Generated);
end;

procedure ProbeOriginal;
var
  Original: TForm;
  Stream: TMemoryStream;
begin
  Original := nil;
  Stream := nil;
  Application.OnException := Handlers.ApplicationException;
  try
    Application.Initialize;
    Stream := ComponentStream(ParamStr(1));
    Original := LoadOriginal(Stream);
    ForgetDesignPositions(Original);
    WriteText(Original, ParamStr(2));
  except
    on E: Exception do
      FailWith('load', E);
  end;
  FreeLoaded(Stream, Original);
end;

{ Where a control's box lies in the form's client coordinates: its bounds are in its parent's
  client area, which the parent's client origin places on the screen, as the form's does its own. }
function FormBounds(Form: TCustomForm; Control: TControl): TRect;
var
  Origin, FormOrigin: TPoint;
begin
  FormOrigin := Form.ClientOrigin;
  Origin := Control.Parent.ClientOrigin;
  Result := Control.BoundsRect;
  Result.Left := Result.Left + Origin.X - FormOrigin.X;
  Result.Right := Result.Right + Origin.X - FormOrigin.X;
  Result.Top := Result.Top + Origin.Y - FormOrigin.Y;
  Result.Bottom := Result.Bottom + Origin.Y - FormOrigin.Y;
end;

procedure WriteControls(var Output: TextFile; Form: TCustomForm; Parent: TWinControl);
var
  I: Integer;
  Control: TControl;
  R: TRect;
begin
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Control := Parent.Controls[I];
    R := FormBounds(Form, Control);
    WriteLn(Output, Control.Name, #9, Control.ClassName, #9, R.Left, #9, R.Top, #9, R.Right - R.Left, #9,
      R.Bottom - R.Top, #9, Ord(Control.IsVisible));
    if Control is TWinControl then
      WriteControls(Output, Form, TWinControl(Control));
  end;
end;

{ The form's client area as the display shows it, taken from the screen by ImageMagick's import
  (the form's own GetFormImage misses what gtk2's widgets draw themselves). }
procedure SaveImage(Form: TCustomForm; const FileName: string);
var
  Origin: TPoint;
begin
  Origin := Form.ClientOrigin;
  if ExecuteProcess('/usr/bin/import', ['-window', 'root', '-crop', Format('%dx%d+%d+%d',
    [Form.ClientWidth, Form.ClientHeight, Origin.X, Origin.Y]), '+repage', FileName]) <> 0 then
    raise Exception.Create('import could not take the image of the screen');
end;

procedure LayoutOriginal;
var
  Original: TForm;
  Stream: TMemoryStream;
  Output: TextFile;
  I: Integer;
begin
  Original := nil;
  Stream := nil;
  Application.OnException := Handlers.ApplicationException;
  try
    Application.Initialize;
    Stream := ComponentStream(ParamStr(1));
    Original := LoadOriginal(Stream);
    { The form at its designed size: neither maximized nor placed by the screen. }
    Original.WindowState := wsNormal;
    Original.Position := poDesigned;
    Original.Show;
    for I := 1 to 20 do
    begin
      Application.ProcessMessages;
      Sleep(10);
    end;
    AssignFile(Output, ParamStr(2));
    Rewrite(Output);
    try
      WriteLn(Output, Original.Name, #9, Original.ClassName, #9, 0, #9, 0, #9, Original.ClientWidth, #9,
        Original.ClientHeight, #9, 1);
      WriteControls(Output, Original, Original);
    finally
      CloseFile(Output);
    end;
    if ParamCount >= 3 then
    begin
      { The image is taken once the display has painted the form. }
      Original.Repaint;
      for I := 1 to 30 do
      begin
        Application.ProcessMessages;
        Sleep(10);
      end;
      SaveImage(Original, ParamStr(3));
    end;
  except
    on E: Exception do
      FailWith('load', E);
  end;
  FreeLoaded(Stream, Original);
end;

initialization
  Handlers := THandlers.Create;

finalization
  Handlers.Free;

end.
