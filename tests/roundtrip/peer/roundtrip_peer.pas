{ The LCL side of the round trip. A test program includes the generated procedure, registers
  the classes the form uses and calls RunRoundTrip with it. The program then writes three texts
  of the LCL's own text form:
    ParamStr(1)  the form the generated procedure built
    ParamStr(2)  the original form file, read by the LCL's reader into a fresh form
    ParamStr(3)  the original form file's stream as text, before it is read
  from the form file ParamStr(4), whose text as the converter reads it is ParamStr(5). A failure
  ends the program with exit code 3 and one line on standard error: "<stage>: <message>", the
  stage being run, load or free.

  With events, the original's events name handlers that RoundTripHandler gives, one for each
  name, and the generated code assigns those of the same names (the test program declares them,
  of their types, and sets them with RoundTripHandler); ParamStr(6) and ParamStr(7) then get
  the events of the built form and of the original, a line each: "Form1.Button1.OnClick =
  Button1Click". Without, the original's events stay unassigned, as the generated code leaves
  them when it writes them as comments.

  A probe program registers the classes the form uses and calls ProbeOriginal alone: it loads
  the form file ParamStr(1) (its converter's text ParamStr(3)) as RunRoundTrip loads the
  original, writes it as RunRoundTrip writes the original to ParamStr(2), and fails the same way
  (stage load or free). A form it loads has only classes and properties the LCL has; run twice,
  it tells whether the LCL reads the form the same each time.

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

procedure RunRoundTrip(CreateForm: TProcedure; Events: Boolean = False);
{ The handler of that name: one for each name, which does nothing when called. }
function RoundTripHandler(const Name: string): TMethod;
procedure ProbeOriginal;
procedure LayoutOriginal;

implementation

uses
  Graphics, TypInfo, BaseUnix;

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

  TControlAccess = class(TControl);

var
  Handlers: THandlers;
  { The original's events name handlers (RoundTripHandler) rather than staying unassigned. }
  AssignEvents: Boolean = False;
  { The handlers by name; each is a routine of its own in memory that may run code, which returns
    at once with 0 (xor eax, eax; ret), so that an event that fires does nothing. }
  HandlerNames: TStringList;
  HandlerCode: PByte = nil;

const
  HandlerSize = 4;
  MostHandlers = 16384;

function RoundTripHandler(const Name: string): TMethod;
var
  I: Integer;
  Code: PByte;
begin
  if HandlerCode = nil then
  begin
    HandlerCode := Fpmmap(nil, HandlerSize * MostHandlers, PROT_READ or PROT_WRITE or PROT_EXEC,
      MAP_PRIVATE or MAP_ANONYMOUS, -1, 0);
    if HandlerCode = PByte(-1) then
      raise Exception.Create('no memory for the handlers');
  end;
  I := HandlerNames.IndexOf(Name);
  if I < 0 then
  begin
    if HandlerNames.Count >= MostHandlers then
      raise Exception.Create('too many handlers');
    I := HandlerNames.Add(Name);
    Code := HandlerCode + I * HandlerSize;
    Code[0] := $31;
    Code[1] := $C0;
    Code[2] := $C3;
    Code[3] := $90;
  end;
  Result.Code := HandlerCode + I * HandlerSize;
  Result.Data := nil;
end;

{ The name of the handler at `Code`; empty for none of RoundTripHandler's. }
function HandlerName(Code: Pointer): string;
var
  At: PtrInt;
begin
  Result := '';
  if (HandlerCode = nil) or (PByte(Code) < HandlerCode) then
    Exit;
  At := (PByte(Code) - HandlerCode) div HandlerSize;
  if (At < HandlerNames.Count) and (PByte(Code) = HandlerCode + At * HandlerSize) then
    Result := HandlerNames[At];
end;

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

{ The original's events name methods of its own form class, which does not exist here: with
  events they name RoundTripHandler's of the same names, else they stay unassigned, as the
  generated code leaves them when it writes them as comments. }
procedure THandlers.FindMethod(Reader: TReader; const MethodName: string; var Address: Pointer;
  var Error: Boolean);
begin
  Address := nil;
  if AssignEvents and (MethodName <> '') then
    Address := RoundTripHandler(MethodName).Code;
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

{ The component as the LCL's writer writes it, as text. }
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

{ The events of the root and of the components it owns that name RoundTripHandler's handlers,
  with those of the objects they own and of their collections' items, a line each, sorted:
  "Form1.Button1.OnClick = Button1Click", "Form1.Grid1.Columns[0].Title.OnX = Y". }
procedure AddEvents(Instance: TObject; const Path: string; Depth: Integer; Lines: TStrings);
var
  Props: PPropList;
  Count, I, J: Integer;
  Method: TMethod;
  Value: TObject;
  Name: string;
begin
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
      case Props^[I]^.PropType^.Kind of
        tkMethod:
          begin
            Method := GetMethodProp(Instance, Props^[I]);
            if Method.Code = nil then
              Continue;
            Name := HandlerName(Method.Code);
            if Name = '' then
              Name := '(a handler of the library''s own)';
            Lines.Add(Path + '.' + Props^[I]^.Name + ' = ' + Name);
          end;
        tkClass:
          if Depth < 4 then
          begin
            Value := GetObjectProp(Instance, Props^[I]);
            if Value is TCollection then
            begin
              for J := 0 to TCollection(Value).Count - 1 do
                AddEvents(TCollection(Value).Items[J], Path + '.' + Props^[I]^.Name + '[' + IntToStr(J) + ']',
                  Depth + 1, Lines);
            end
            else if (Value is TPersistent) and
              (not (Value is TComponent) or (csSubComponent in TComponent(Value).ComponentStyle)) then
              AddEvents(Value, Path + '.' + Props^[I]^.Name, Depth + 1, Lines);
          end;
      end;
  finally
    FreeMem(Props);
  end;
end;

procedure WriteEvents(Root: TComponent; const FileName: string);
var
  Lines: TStringList;
  I: Integer;
begin
  Lines := TStringList.Create;
  try
    AddEvents(Root, Root.Name, 0, Lines);
    for I := 0 to Root.ComponentCount - 1 do
      AddEvents(Root.Components[I], Root.Name + '.' + Root.Components[I].Name, 0, Lines);
    Lines.Sort;
    Lines.SaveToFile(FileName);
  finally
    Lines.Free;
  end;
end;

{ The form or frame the generated procedure created: it is owned by the application. }
function CreatedForm: TScrollingWinControl;
var
  I: Integer;
begin
  for I := 0 to Application.ComponentCount - 1 do
    if (Application.Components[I] is TCustomForm) or (Application.Components[I] is TCustomFrame) then
      Exit(TScrollingWinControl(Application.Components[I]));
  raise Exception.Create('the generated procedure created no form');
end;

{ The names of the root's own properties in a form text: the first part of each property line
  two blanks deep, up to the root's first child. }
function RootProperties(Text: TStream): TStringList;
var
  Lines: TStringList;
  I: Integer;
  Line: string;
begin
  Result := TStringList.Create;
  Lines := TStringList.Create;
  try
    Text.Position := 0;
    Lines.LoadFromStream(Text);
    Text.Position := 0;
    for I := 1 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      if (Copy(Line, 1, 2) <> '  ') or (Copy(Line, 3, 1) = ' ') then
        Continue;
      Line := Trim(Line);
      if (Copy(Line, 1, 7) = 'object ') or (Copy(Line, 1, 10) = 'inherited ') or (Copy(Line, 1, 7) = 'inline ') or
        (Line = 'end') then
        Break;
      if Pos(' = ', Line) > 0 then
        Result.Add(Copy(Line, 1, Pos(' = ', Line) - 1));
    end;
  finally
    Lines.Free;
  end;
end;

{ A root is a frame where it gives a property a frame publishes and a form does not (a frame's
  TabOrder). }
function RootIsFrame(Text: TStream): Boolean;
var
  Names: TStringList;
  I: Integer;
  Name: string;
begin
  Result := False;
  Names := RootProperties(Text);
  try
    for I := 0 to Names.Count - 1 do
    begin
      Name := Names[I];
      if Pos('.', Name) > 0 then
        Name := Copy(Name, 1, Pos('.', Name) - 1);
      if not IsPublishedProp(TForm, Name) and IsPublishedProp(TFrame, Name) then
        Exit(True);
    end;
  finally
    Names.Free;
  end;
end;

{ A Variant's Null, which form text writes as the identifier Null: the LCL's conversion of the
  text takes it for an identifier, which no Variant property reads, and it is made the Null
  value again (vaIdent, its length 4 and "Null" become vaNull). }
procedure NullsFromIdentifiers(Stream: TMemoryStream);
const
  Identifier: array[0..5] of Byte = (Ord(vaIdent), 4, Ord('N'), Ord('u'), Ord('l'), Ord('l'));
var
  Bytes: TBytes;
  Output: TMemoryStream;
  I, Size: Integer;
begin
  Size := Stream.Size;
  SetLength(Bytes, Size);
  if Size > 0 then
    Move(Stream.Memory^, Bytes[0], Size);
  Output := TMemoryStream.Create;
  try
    I := 0;
    while I < Size do
      if (I + 6 <= Size) and CompareMem(@Bytes[I], @Identifier[0], 6) then
      begin
        Output.WriteByte(Ord(vaNull));
        Inc(I, 6);
      end
      else
      begin
        Output.WriteByte(Bytes[I]);
        Inc(I);
      end;
    Stream.Clear;
    Output.Position := 0;
    Stream.CopyFrom(Output, Output.Size);
    Stream.Position := 0;
  finally
    Output.Free;
  end;
end;

{ The component stream of a form file as the LCL reads a form: its text turned into binary by
  the LCL's own LRSObjectTextToBinary, as for a Lazarus form, a UTF-8 byte-order mark skipped. A
  binary form file (its resource header skipped) is written as text first, as Lazarus takes a
  Delphi form (the LCL's reader takes none of the UTF-8 and wide strings of Delphi's binary
  streams); where Free Pascal's conversion refuses its values (Null and dates, kinds 0 and 17),
  the converter's own text of it, `ConvertedText`, stands in. `Frame` tells whether the root is a
  frame. }
function ComponentStream(const FileName, ConvertedText: string; out Frame: Boolean): TMemoryStream;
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
      try
        ObjectBinaryToText(Binary, Input);
      except
        on E: Exception do
        begin
          if ConvertedText = '' then
            raise;
          Input.Clear;
          Input.LoadFromFile(ConvertedText);
        end;
      end;
    end;
    Input.Position := 0;
    if (Input.Size >= 3) and (CompareByte(Input.Memory^, #$EF#$BB#$BF, 3) = 0) then
    begin
      Binary.Clear;
      Input.Position := 3;
      Binary.CopyFrom(Input, Input.Size - 3);
      Input.Clear;
      Binary.Position := 0;
      Input.CopyFrom(Binary, Binary.Size);
    end;
    Frame := RootIsFrame(Input);
    Input.Position := 0;
    LRSObjectTextToBinary(Input, Result);
    NullsFromIdentifiers(Result);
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

{ The original form, or frame, owned by the application as the generated code's is (a form with
  an owner does not write its DesignTimePPI). }
function LoadOriginal(Stream: TStream; Frame: Boolean): TScrollingWinControl;
var
  Reader: TReader;
  DestroyDriver: Boolean;
begin
  if Frame then
    Result := TFrame.Create(Application)
  else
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
procedure FreeLoaded(Stream: TStream; Form: TComponent);
begin
  try
    Stream.Free;
    Form.Free;
  except
    on E: Exception do
      FailWith('free', E);
  end;
end;

procedure RunRoundTrip(CreateForm: TProcedure; Events: Boolean);
var
  Generated: TScrollingWinControl;
  Original: TScrollingWinControl;
  Stream: TMemoryStream;
  Caption, OriginalName: string;
  Frame: Boolean;
begin
  Generated := nil;
  Original := nil;
  Stream := nil;
  AssignEvents := Events;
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
    Stream := ComponentStream(ParamStr(4), ParamStr(5), Frame);
    WriteStreamText(Stream, ParamStr(3));
    Original := LoadOriginal(Stream, Frame);
    ForgetDesignPositions(Original);
    WriteText(Original, ParamStr(2));
    if Events then
      WriteEvents(Original, ParamStr(7));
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
    Caption := TControlAccess(TControl(Generated)).Caption;
    Generated.Name := OriginalName;
    TControlAccess(TControl(Generated)).Caption := Caption;
    ForgetDesignPositions(Generated);
    WriteText(Generated, ParamStr(1));
    if Events then
      WriteEvents(Generated, ParamStr(6));
  except
    on E: Exception do
      FailWith('run', E);
  end;
  FreeLoaded(Stream, Generated);
end;

procedure ProbeOriginal;
var
  Original: TScrollingWinControl;
  Stream: TMemoryStream;
  Frame: Boolean;
begin
  Original := nil;
  Stream := nil;
  Application.OnException := Handlers.ApplicationException;
  try
    Application.Initialize;
    Stream := ComponentStream(ParamStr(1), ParamStr(3), Frame);
    Original := LoadOriginal(Stream, Frame);
    ForgetDesignPositions(Original);
    WriteText(Original, ParamStr(2));
  except
    on E: Exception do
      FailWith('load', E);
  end;
  FreeLoaded(Stream, Original);
end;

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
  Frame: Boolean;
  Output: TextFile;
  I: Integer;
begin
  Original := nil;
  Stream := nil;
  Application.OnException := Handlers.ApplicationException;
  try
    Application.Initialize;
    Stream := ComponentStream(ParamStr(1), '', Frame);
    Original := TForm(LoadOriginal(Stream, False));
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
  HandlerNames := TStringList.Create;

finalization
  Handlers.Free;
  HandlerNames.Free;

end.
