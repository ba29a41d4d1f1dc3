{ The class facts: what the LCL and its packages say of their own component classes, read from
  their RTTI and measured on instances, for the compilable output of the converter.

  A program made by the round trip's driver (quarlin_roundtrip --class-facts) uses this unit and
  the registration units of the LCL and of every package the round trip uses. It calls
  BeginPackage with each package's name, then the package's Register procedures, which hand
  their classes to the hooks set here (RegisterComponents, RegisterNoIcon, RegisterUnit); then
  RunClassFacts does what the program's parameters ask. The driver runs it once for the static
  facts and once per registered class for its measurements, and joins them into the facts file
  (facts/README.md describes it). }
unit class_facts;

{$mode objfpc}{$H+}

interface

uses
  Classes;

type
  TRegisterProc = procedure;

procedure BeginPackage(const Name: string);
{ Calls a registration procedure; what it registers belongs to the current package. A failure
  is reported on standard error and the next one is called. }
procedure CallRegister(const UnitName: string; Proc: TRegisterProc);
{ Roots that no package registers (TForm, TDataModule) but a form file may have. }
procedure AddRoot(AClass: TComponentClass);
{ The program's work, by its parameters:
    list                  the registered classes, a name a line on standard output
    static FILE           what RTTI tells of every class met, into FILE
    measure CLASS JOURNAL what instances of CLASS measure, added to JOURNAL step by step; run
                          again on the same journal after a crash, it goes on after the step
                          that crashed }
procedure RunClassFacts;

implementation

uses
  SysUtils, TypInfo, Math, Controls, Forms, Graphics, LCLVersion, LazarusPackageIntf;

type
  { A class the facts describe: a registered component class, an ancestor of one, or the
    class of a published property or collection item. }
  TClassFacts = class
    TheClass: TClass;
    Package: string;       { the package that registered it; empty for the others }
    Registered: Boolean;
    Root: Boolean;
    Measured: TStringList; { lines of what was measured on instances }
    Noted: Boolean;        { its ancestry and its properties' classes are met }
  end;

  THooks = class
    procedure RegisterUnit(const TheUnitName: string; RegisterProc: LazarusPackageIntf.TRegisterProc);
    { An exception the application would show in a dialog, waiting for an answer that never
      comes, ends the program instead: the step it came in counts as crashed. }
    procedure ApplicationException(Sender: TObject; E: Exception);
  end;

  { Protected members of TComponent that loading uses. }
  TComponentAccess = class(TComponent);
  TPersistentAccess = class(TPersistent);

  { A filer that keeps the names of the properties an object defines for the form file alone
    (a picture's Data, a grid's ColWidths), which its RTTI does not tell. }
  TDefinitions = class(TFiler)
  public
    Names: TStringList;
    Binary: TStringList;
    constructor Create;
    destructor Destroy; override;
    procedure DefineProperty(const Name: string; ReadData: TReaderProc; WriteData: TWriterProc;
      HasData: Boolean); override;
    procedure DefineBinaryProperty(const Name: string; ReadData, WriteData: TStreamProc;
      HasData: Boolean); override;
    procedure FlushBuffer; override;
  end;

  { One published value of an instance, by its path from the component (Font.Style). }
  TValue = record
    Path: string;
    Text: string;
  end;
  TSnapshot = array of TValue;

var
  Hooks: THooks;
  CurrentPackage: string = '';
  Packages: TStringList;
  Classes_: TStringList;   { by name, objects TClassFacts }
  Order: TList;            { TClassFacts in the order they were met }
  Types: TStringList;      { enumeration and set type lines, by type name }
  Constants: TStringList;  { names of integer constants, by type name: 'TColor=clRed' }
  IntegerTypes: TList;     { PTypeInfo of integer types with names of their values }

function FindFacts(AClass: TClass): TClassFacts;
var
  I: Integer;
begin
  I := Classes_.IndexOf(AClass.ClassName);
  if I >= 0 then
    Exit(TClassFacts(Classes_.Objects[I]));
  Result := TClassFacts.Create;
  Result.TheClass := AClass;
  Result.Measured := TStringList.Create;
  Classes_.AddObject(AClass.ClassName, Result);
  Order.Add(Result);
end;

procedure NoteClass(AClass: TClass); forward;

procedure Register(AClass: TComponentClass);
var
  Facts: TClassFacts;
begin
  Facts := FindFacts(AClass);
  if not Facts.Registered then
  begin
    Facts.Registered := True;
    Facts.Package := CurrentPackage;
  end;
end;

procedure RegisterComponentsHook(const Page: string; ComponentClasses: array of TComponentClass);
var
  I: Integer;
begin
  for I := Low(ComponentClasses) to High(ComponentClasses) do
    Register(ComponentClasses[I]);
end;

procedure RegisterNoIconHook(ComponentClasses: array of TComponentClass);
var
  I: Integer;
begin
  for I := Low(ComponentClasses) to High(ComponentClasses) do
    Register(ComponentClasses[I]);
end;

procedure THooks.RegisterUnit(const TheUnitName: string; RegisterProc: LazarusPackageIntf.TRegisterProc);
begin
  CallRegister(TheUnitName, TRegisterProc(RegisterProc));
end;

constructor TDefinitions.Create;
begin
  inherited Create;
  Names := TStringList.Create;
  Binary := TStringList.Create;
end;

destructor TDefinitions.Destroy;
begin
  Names.Free;
  Binary.Free;
  inherited Destroy;
end;

procedure TDefinitions.DefineProperty(const Name: string; ReadData: TReaderProc; WriteData: TWriterProc;
  HasData: Boolean);
begin
  Names.Add(Name);
end;

procedure TDefinitions.DefineBinaryProperty(const Name: string; ReadData, WriteData: TStreamProc;
  HasData: Boolean);
begin
  Binary.Add(Name);
end;

procedure TDefinitions.FlushBuffer;
begin
end;

procedure THooks.ApplicationException(Sender: TObject; E: Exception);
begin
  WriteLn(StdErr, 'facts: ', E.ClassName, ': ', E.Message);
  Halt(3);
end;

procedure BeginPackage(const Name: string);
begin
  CurrentPackage := Name;
  if Packages.IndexOf(Name) < 0 then
    Packages.Add(Name);
end;

procedure CallRegister(const UnitName: string; Proc: TRegisterProc);
begin
  try
    Proc();
  except
    on E: Exception do
      WriteLn(StdErr, 'facts: ', CurrentPackage, ': ', UnitName, '.Register: ', E.ClassName, ': ', E.Message);
  end;
end;

procedure AddRoot(AClass: TComponentClass);
var
  Facts: TClassFacts;
begin
  Facts := FindFacts(AClass);
  Facts.Registered := True;
  Facts.Root := True;
  if Facts.Package = '' then
    Facts.Package := 'LCL';
end;

{ --- Types ------------------------------------------------------------------------------- }

function UnitOfClass(AClass: TClass): string;
begin
  Result := GetTypeData(AClass.ClassInfo)^.UnitName;
end;

function EnumUnit(Info: PTypeInfo): string;
var
  Data: PTypeData;
  Name: PShortString;
  I: Integer;
begin
  Data := GetTypeData(Info);
  Name := @Data^.NameList;
  for I := Data^.MinValue to Data^.MaxValue do
    Name := PShortString(Pointer(Name) + Length(Name^) + 1);
  Result := Name^;
end;

{ An enumeration's name; one declared in a set's declaration alone has none, and is named after
  the set, in parentheses: "(TDbChartSourceOptions)". }
function EnumName(Info: PTypeInfo; const SetName: string): string;
begin
  Result := Info^.Name;
  if Result = '' then
    Result := '(' + SetName + ')';
end;

procedure NoteEnum(Info: PTypeInfo; const SetName: string = '');
var
  Base: PTypeInfo;
  Data: PTypeData;
  Line, Name: string;
  I: Integer;
begin
  Name := EnumName(Info, SetName);
  if Types.IndexOfName(Name) >= 0 then
    Exit;
  Data := GetTypeData(Info);
  Base := Data^.BaseType;
  if (Base <> nil) and (Base <> Info) then
    NoteEnum(Base);
  if (Base = nil) or (Base = Info) then
    Base := Info;
  Line := 'enum ' + Name + ' ' + EnumUnit(Base);
  for I := Data^.MinValue to Data^.MaxValue do
    Line := Line + ' ' + GetEnumName(Info, I);
  Types.Add(Name + '=' + Line);
end;

procedure NoteSet(Info: PTypeInfo);
var
  Element: PTypeInfo;
begin
  if Types.IndexOfName(Info^.Name) >= 0 then
    Exit;
  Element := GetTypeData(Info)^.CompType;
  if Element^.Kind = tkEnumeration then
    NoteEnum(Element, Info^.Name);
  Types.Add(Info^.Name + '=set ' + Info^.Name + ' ' + EnumName(Element, Info^.Name));
end;

{ The names of an integer type's values (TColor's clRed), where the library registered them:
  every value in the ranges they are found in is asked for its name. }
procedure NoteIntegerConstants(Info: PTypeInfo);
var
  ToIdent: TIntToIdent;
  Ident: string;
  Found: TStringList;

  procedure Sweep(First, Last: Int64);
  var
    N: Int64;
  begin
    N := First;
    while N <= Last do
    begin
      Ident := '';
      if ToIdent(Longint(N), Ident) and (Found.IndexOf(Ident) < 0) then
        Found.Add(Ident);
      Inc(N);
    end;
  end;

var
  I: Integer;
begin
  if IntegerTypes.IndexOf(Info) >= 0 then
    Exit;
  IntegerTypes.Add(Info);
  ToIdent := FindIntToIdent(Info);
  if ToIdent = nil then
    Exit;
  Found := TStringList.Create;
  try
    Sweep(-65536, $1000000);
    Sweep($1FFFFF00, $20000100);
    Sweep($7FFFFF00, $800001FF);
    for I := 0 to Found.Count - 1 do
      Constants.Add(Info^.Name + '=' + Found[I]);
  finally
    Found.Free;
  end;
end;

function IsClassKind(Info: PTypeInfo; AClass: TClass): Boolean;
begin
  Result := (Info^.Kind = tkClass) and GetTypeData(Info)^.ClassType.InheritsFrom(AClass);
end;

{ How a published property's type is written in the facts: its kind and its type. }
function KindText(Prop: PPropInfo): string;
var
  Info: PTypeInfo;
  Data: PTypeData;
begin
  Info := Prop^.PropType;
  Data := GetTypeData(Info);
  case Info^.Kind of
    tkMethod:
      Result := 'event ' + Info^.Name;
    tkBool:
      Result := 'boolean ' + Info^.Name;
    tkEnumeration:
      begin
        NoteEnum(Info);
        if (Data^.BaseType = TypeInfo(Boolean)) or (Info = TypeInfo(Boolean)) then
          Result := 'boolean ' + Info^.Name
        else
          Result := 'enum ' + Info^.Name;
      end;
    tkSet:
      begin
        NoteSet(Info);
        Result := 'set ' + Info^.Name;
      end;
    tkInteger, tkInt64, tkQWord:
      begin
        NoteIntegerConstants(Info);
        Result := 'integer ' + Info^.Name;
      end;
    tkChar, tkWChar, tkUChar:
      Result := 'char ' + Info^.Name;
    tkFloat:
      Result := 'float ' + Info^.Name;
    tkSString, tkLString, tkAString, tkWString, tkUString:
      Result := 'string ' + Info^.Name;
    tkVariant:
      Result := 'variant ' + Info^.Name;
    tkClass:
      begin
        if Data^.ClassType.InheritsFrom(TComponent) then
          Result := 'component '
        else if Data^.ClassType.InheritsFrom(TStrings) then
          Result := 'strings '
        else if Data^.ClassType.InheritsFrom(TCollection) then
          Result := 'collection '
        else if Data^.ClassType.InheritsFrom(TPicture) or Data^.ClassType.InheritsFrom(TGraphic) then
          Result := 'graphic '
        else if Data^.ClassType.InheritsFrom(TFont) then
          Result := 'font '
        else
          Result := 'persistent ';
        Result := Result + Data^.ClassType.ClassName;
      end;
  else
    Result := 'other ' + Info^.Name;
  end;
end;

{ The published properties a class declares itself: those its parent does not have, and those
  it declares again (with another default). }
function OwnProperty(AClass: TClass; Prop: PPropInfo): Boolean;
var
  Parent: TClass;
begin
  Parent := AClass.ClassParent;
  Result := (Parent = nil) or (Parent.ClassInfo = nil) or (GetPropInfo(Parent, Prop^.Name) <> Prop);
end;

function DefaultText(Prop: PPropInfo): string;
var
  Info: PTypeInfo;
  Ident: string;
  ToIdent: TIntToIdent;
begin
  Result := '';
  Info := Prop^.PropType;
  if (Prop^.Default = Longint($80000000)) or
     not (Info^.Kind in [tkInteger, tkChar, tkEnumeration, tkBool, tkSet, tkWChar]) then
    Exit;
  case Info^.Kind of
    tkEnumeration, tkBool:
      Result := GetEnumName(Info, Prop^.Default);
    tkSet:
      Result := SetToString(Prop, Prop^.Default, True);
    tkInteger:
      begin
        Result := IntToStr(Prop^.Default);
        ToIdent := FindIntToIdent(Info);
        if (ToIdent <> nil) and ToIdent(Prop^.Default, Ident) then
          Result := Ident;
      end;
  else
    Result := IntToStr(Prop^.Default);
  end;
end;

procedure NoteClass(AClass: TClass);
var
  Facts: TClassFacts;
  Props: PPropList;
  Count, I: Integer;
  Info: PTypeInfo;
begin
  if (AClass = nil) or (AClass.ClassInfo = nil) then
    Exit;
  Facts := FindFacts(AClass);
  if Facts.Noted then
    Exit;
  Facts.Noted := True;
  if AClass.ClassParent <> nil then
    NoteClass(AClass.ClassParent);
  Count := GetPropList(AClass, Props);
  try
    for I := 0 to Count - 1 do
    begin
      Info := Props^[I]^.PropType;
      KindText(Props^[I]);
      if Info^.Kind = tkClass then
        NoteClass(GetTypeData(Info)^.ClassType);
    end;
  finally
    FreeMem(Props);
  end;
end;

{ --- Values ------------------------------------------------------------------------------ }

function Quoted(const S: string): string;
var
  I: Integer;
  Plain: Boolean;
begin
  Result := '';
  Plain := False;
  for I := 1 to Length(S) do
    if (S[I] < ' ') or (S[I] = #127) then
    begin
      if Plain then
        Result := Result + '''';
      Plain := False;
      Result := Result + '#' + IntToStr(Ord(S[I]));
    end
    else
    begin
      if not Plain then
        Result := Result + '''';
      Plain := True;
      if S[I] = '''' then
        Result := Result + ''''''
      else
        Result := Result + S[I];
    end;
  if Plain then
    Result := Result + '''';
  if Result = '' then
    Result := '''''';
end;

function FloatText(Value: Extended): string;
var
  Settings: TFormatSettings;
begin
  Settings := DefaultFormatSettings;
  Settings.DecimalSeparator := '.';
  Result := FloatToStr(Value, Settings);
end;

function OrdinalText(Info: PTypeInfo; Value: Int64): string;
var
  ToIdent: TIntToIdent;
  Ident: string;
begin
  case Info^.Kind of
    tkEnumeration, tkBool:
      Result := GetEnumName(Info, Value);
    tkChar, tkWChar, tkUChar:
      Result := '#' + IntToStr(Value);
  else
    begin
      Result := IntToStr(Value);
      ToIdent := FindIntToIdent(Info);
      Ident := '';
      if (ToIdent <> nil) and ToIdent(Longint(Value), Ident) then
        Result := Ident;
    end;
  end;
end;

function StringsText(List: TStrings): string;
var
  I: Integer;
begin
  Result := '(';
  for I := 0 to List.Count - 1 do
  begin
    if I > 0 then
      Result := Result + ',';
    Result := Result + Quoted(List[I]);
  end;
  Result := Result + ')';
end;

function GraphicText(Value: TObject): string;
var
  Graphic: TGraphic;
begin
  Graphic := nil;
  if Value is TPicture then
    Graphic := TPicture(Value).Graphic
  else if Value is TGraphic then
    Graphic := TGraphic(Value);
  if Graphic = nil then
    Result := '{}'
  else
    Result := '{' + Graphic.ClassName + ':' + IntToStr(Graphic.Width) + 'x' + IntToStr(Graphic.Height) + '}';
end;

procedure AddValue(var Snapshot: TSnapshot; const Path, Text: string);
begin
  SetLength(Snapshot, Length(Snapshot) + 1);
  Snapshot[High(Snapshot)].Path := Path;
  Snapshot[High(Snapshot)].Text := Text;
end;

{ The value of one published property as text, or '' where it has none to tell (events,
  objects walked into). }
function PropText(Instance: TObject; Prop: PPropInfo): string;
var
  Info: PTypeInfo;
  Value: TObject;
begin
  Result := '';
  Info := Prop^.PropType;
  case Info^.Kind of
    tkInteger, tkChar, tkEnumeration, tkBool, tkWChar, tkUChar:
      Result := OrdinalText(Info, GetOrdProp(Instance, Prop));
    tkInt64, tkQWord:
      Result := IntToStr(GetInt64Prop(Instance, Prop));
    tkSet:
      Result := GetSetProp(Instance, Prop, True);
    tkFloat:
      if (Info = TypeInfo(TDateTime)) or (Info = TypeInfo(TDate)) or (Info = TypeInfo(TTime)) then
        Result := 'time'
      else
        Result := FloatText(GetFloatProp(Instance, Prop));
    tkSString, tkLString, tkAString:
      Result := Quoted(GetStrProp(Instance, Prop));
    tkWString, tkUString:
      Result := Quoted(UTF8Encode(GetUnicodeStrProp(Instance, Prop)));
    tkClass:
      begin
        Value := GetObjectProp(Instance, Prop);
        if Value = nil then
          Result := 'nil'
        else if Value is TStrings then
          Result := StringsText(TStrings(Value))
        else if Value is TCollection then
          Result := '<' + IntToStr(TCollection(Value).Count) + '>'
        else if (Value is TPicture) or (Value is TGraphic) then
          Result := GraphicText(Value)
        else if (Value is TComponent) and not (csSubComponent in TComponent(Value).ComponentStyle) then
          Result := '@' + TComponent(Value).Name;
      end;
  end;
end;

{ Whether the published object property's value is walked into: a persistent object the
  component owns (a font, its constraints, a subcomponent), not a reference. }
function WalkedInto(Value: TObject): Boolean;
begin
  Result := (Value <> nil) and (Value is TPersistent) and not (Value is TStrings) and
    not (Value is TCollection) and not (Value is TPicture) and not (Value is TGraphic) and
    (not (Value is TComponent) or (csSubComponent in TComponent(Value).ComponentStyle));
end;

{ The value of a published object property; nil where reading it fails. }
function ObjectValue(Instance: TObject; Prop: PPropInfo): TObject;
begin
  try
    Result := GetObjectProp(Instance, Prop);
  except
    Result := nil;
  end;
end;

procedure TakeSnapshot(Instance: TObject; const Prefix: string; Depth: Integer; var Snapshot: TSnapshot);
var
  Props: PPropList;
  Count, I: Integer;
  Text: string;
  Value: TObject;
begin
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
    begin
      if Props^[I]^.PropType^.Kind = tkMethod then
        Continue;
      try
        Text := PropText(Instance, Props^[I]);
      except
        on E: Exception do
          Text := 'error';
      end;
      if Text <> '' then
        AddValue(Snapshot, Prefix + Props^[I]^.Name, Text)
      else if (Props^[I]^.PropType^.Kind = tkClass) and (Depth < 3) then
      begin
        Value := ObjectValue(Instance, Props^[I]);
        if WalkedInto(Value) then
          TakeSnapshot(Value, Prefix + Props^[I]^.Name + '.', Depth + 1, Snapshot);
      end;
    end;
  finally
    FreeMem(Props);
  end;
end;

function Snapshot(Instance: TObject): TSnapshot;
begin
  Result := nil;
  TakeSnapshot(Instance, '', 0, Result);
end;

function ValueOf(const Snapshot: TSnapshot; const Path: string): string;
var
  I: Integer;
begin
  for I := 0 to High(Snapshot) do
    if Snapshot[I].Path = Path then
      Exit(Snapshot[I].Text);
  Result := '';
end;

{ The paths whose values differ between the two snapshots, `Skipped` left out. }
function Changed(const Before, After: TSnapshot; const Skipped: string): TStringList;
var
  I: Integer;
begin
  Result := TStringList.Create;
  for I := 0 to High(After) do
    if (After[I].Path <> Skipped) and (ValueOf(Before, After[I].Path) <> After[I].Text) then
      Result.Add(After[I].Path);
end;

{ --- Instances --------------------------------------------------------------------------- }

type
  TState = (stCode, stLoading);

var
  OwnerForm: TForm = nil;
  LoadingOwner: TForm = nil;

{ A fresh instance of the class as the generated code makes it (stCode: created with the form
  as its owner, a control placed on the form, named) or as the LCL's reader does (stLoading:
  its owner loading, itself loading, its parent set, named). Roots are made with no owner. }
{ Places a control on `Parent` as the state asks: the generated code sets its Parent, the reader
  sets its parent component. }
procedure Place(Instance: TComponent; Parent: TWinControl; State: TState);
begin
  if State = stLoading then
    TComponentAccess(Instance).SetParentComponent(Parent)
  else if Instance is TControl then
    TControl(Instance).Parent := Parent;
end;

{ A control that cannot stand on a form (a tab sheet, which only a page control takes) is placed
  on an instance of the first registered control class that takes it. }
function ParentFor(Instance: TComponent; State: TState; Owner: TComponent): TWinControl;
var
  I: Integer;
  Candidate: TClassFacts;
  Parent: TWinControl;
begin
  for I := 0 to Order.Count - 1 do
  begin
    Candidate := TClassFacts(Order[I]);
    if not Candidate.Registered or Candidate.Root or not Candidate.TheClass.InheritsFrom(TWinControl) then
      Continue;
    Parent := nil;
    try
      Parent := TWinControlClass(Candidate.TheClass).Create(Owner);
      Parent.Parent := Owner as TWinControl;
      Place(Instance, Parent, State);
      Exit(Parent);
    except
      on E: Exception do
        if Parent <> nil then
          try
            Parent.Free;
          except
            on E: Exception do
              ;
          end;
    end;
  end;
  raise EInvalidOperation.Create('no registered control takes ' + Instance.ClassName + ' as a child');
end;

function MakeInstance(Facts: TClassFacts; State: TState; Named: Boolean): TComponent;
var
  AClass: TComponentClass;
  Owner: TComponent;
  I: Integer;
begin
  AClass := TComponentClass(Facts.TheClass);
  if State = stLoading then
    Owner := LoadingOwner
  else
    Owner := OwnerForm;
  if Facts.Root then
  begin
    if AClass.InheritsFrom(TCustomForm) then
      Result := TCustomFormClass(AClass).CreateNew(nil)
    else if AClass.InheritsFrom(TDataModule) then
      Result := TDataModuleClass(AClass).CreateNew(nil)
    else
      Result := AClass.Create(nil);
  end
  else
    Result := AClass.Create(Owner);
  if State = stLoading then
  begin
    TComponentAccess(Result).Loading;
    for I := 0 to Result.ComponentCount - 1 do
      if csSubComponent in Result.Components[I].ComponentStyle then
        TComponentAccess(Result.Components[I]).Loading;
  end;
  if not Facts.Root then
    try
      Place(Result, Owner as TWinControl, State);
    except
      on E: EInvalidOperation do
        ParentFor(Result, State, Owner);
    end;
  if Named then
    Result.Name := 'Facts1';
end;

{ Ends the loading of an instance as the reader does, once everything is read. }
procedure EndLoading(Instance: TComponent);
var
  I: Integer;
begin
  for I := 0 to Instance.ComponentCount - 1 do
    if csSubComponent in Instance.Components[I].ComponentStyle then
      TComponentAccess(Instance.Components[I]).Loaded;
  TComponentAccess(Instance).Loaded;
end;

{ Frees an instance, where there is one; one that fails to be freed is taken from its owner under no name, so that
  the next instance of its class can take the name. }
procedure Discard(var Instance: TComponent);
begin
  if Instance = nil then
    Exit;
  try
    Instance.Free;
  except
    on E: Exception do
      try
        if Instance.Owner <> nil then
          Instance.Owner.RemoveComponent(Instance);
        Instance.Name := '';
      except
        on E: Exception do
          ;
      end;
  end;
  Instance := nil;
end;

{ A sorted list that keeps each line once. }
function SortedSet: TStringList;
begin
  Result := TStringList.Create;
  Result.Sorted := True;
  Result.Duplicates := dupIgnore;
end;

{ Other values to set a property to, from the value it has. }
function OtherValues(Instance: TObject; Prop: PPropInfo): TStringList;
var
  Info, Element: PTypeInfo;
  Data: PTypeData;
  I: Integer;
  Current: Int64;
begin
  Result := TStringList.Create;
  Info := Prop^.PropType;
  Data := GetTypeData(Info);
  case Info^.Kind of
    tkEnumeration, tkBool:
      begin
        Current := GetOrdProp(Instance, Prop);
        for I := Data^.MinValue to Min(Data^.MaxValue, Data^.MinValue + 40) do
          if I <> Current then
            Result.Add(IntToStr(I));
      end;
    tkSet:
      begin
        Current := GetOrdProp(Instance, Prop);
        Element := Data^.CompType;
        with GetTypeData(Element)^ do
          for I := MinValue to Min(MaxValue, 31) do
            Result.Add(IntToStr(Current xor (Int64(1) shl I)));
      end;
    tkInteger, tkInt64, tkQWord:
      begin
        Current := GetOrdProp(Instance, Prop);
        Result.Add(IntToStr(Current + 3));
        Result.Add(IntToStr(Current + 40));
      end;
    tkChar, tkWChar, tkUChar:
      Result.Add(IntToStr(Ord('x')));
    tkFloat:
      Result.Add('float');
    tkSString, tkLString, tkAString, tkWString, tkUString:
      begin
        Result.Add('string:Facts');
        Result.Add('string:Other');
      end;
  end;
end;

procedure SetTo(Instance: TObject; Prop: PPropInfo; const Value: string);
begin
  case Prop^.PropType^.Kind of
    tkFloat:
      SetFloatProp(Instance, Prop, GetFloatProp(Instance, Prop) + 1.5);
    tkSString, tkLString, tkAString:
      SetStrProp(Instance, Prop, Copy(Value, 8, MaxInt));
    tkWString, tkUString:
      SetUnicodeStrProp(Instance, Prop, UTF8Decode(Copy(Value, 8, MaxInt)));
    tkInt64, tkQWord:
      SetInt64Prop(Instance, Prop, StrToInt64(Value));
  else
    SetOrdProp(Instance, Prop, StrToInt64(Value));
  end;
end;

{ The object a path's last part is a property of, and that property. }
function Resolve(Instance: TObject; const Path: string; out Prop: PPropInfo): TObject;
var
  Rest, Part: string;
  Dot: Integer;
begin
  Result := Instance;
  Rest := Path;
  Prop := nil;
  repeat
    Dot := Pos('.', Rest);
    if Dot = 0 then
      Part := Rest
    else
      Part := Copy(Rest, 1, Dot - 1);
    Prop := GetPropInfo(Result, Part);
    if Prop = nil then
      Exit(nil);
    if Dot = 0 then
      Exit;
    Result := GetObjectProp(Result, Prop);
    if Result = nil then
      Exit;
    Delete(Rest, 1, Dot);
  until False;
end;

{ The settable paths of an instance: its own published properties and those of the objects it
  owns, as TakeSnapshot walks them, but for events and objects. }
procedure SettablePaths(Instance: TObject; const Prefix: string; Depth: Integer; Paths: TStrings);
var
  Props: PPropList;
  Count, I: Integer;
  Value: TObject;
begin
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
      case Props^[I]^.PropType^.Kind of
        tkMethod, tkVariant, tkInterface:
          ;
        tkClass:
          if Depth < 2 then
          begin
            Value := ObjectValue(Instance, Props^[I]);
            if WalkedInto(Value) then
              SettablePaths(Value, Prefix + Props^[I]^.Name + '.', Depth + 1, Paths);
          end;
      else
        { Naming is measured apart. }
        if IsWriteableProp(Props^[I]) and ((Prefix <> '') or (Props^[I]^.Name <> 'Name')) then
          Paths.Add(Prefix + Props^[I]^.Name);
      end;
  finally
    FreeMem(Props);
  end;
end;

{ The component references of an instance the generated code sets (Action, PopupMenu): its
  writable published properties of a component class that hold no subcomponent. }
procedure ReferencePaths(Instance: TObject; Paths: TStrings);
var
  Props: PPropList;
  Count, I: Integer;
  Value: TObject;
begin
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
      if (Props^[I]^.PropType^.Kind = tkClass) and IsWriteableProp(Props^[I]) and
         GetTypeData(Props^[I]^.PropType)^.ClassType.InheritsFrom(TComponent) then
      begin
        Value := ObjectValue(Instance, Props^[I]);
        if (Value = nil) or not (csSubComponent in TComponent(Value).ComponentStyle) then
          Paths.Add(Props^[I]^.Name);
      end;
  finally
    FreeMem(Props);
  end;
end;

{ Sets every settable property of the instance's own (no paths through objects) to the value
  of OtherValues at `Which` (0 the first, 1 the last), leaving out `Skipped`. }
procedure SetAllOwn(Instance: TObject; Which: Integer; const Skipped: string);
var
  Paths, Values: TStringList;
  I: Integer;
  Prop: PPropInfo;
begin
  Paths := TStringList.Create;
  try
    SettablePaths(Instance, '', 2, Paths);
    for I := 0 to Paths.Count - 1 do
    begin
      if Paths[I] = Skipped then
        Continue;
      Prop := GetPropInfo(Instance, Paths[I]);
      if Prop = nil then
        Continue;
      Values := nil;
      try
        try
          Values := OtherValues(Instance, Prop);
          if Values.Count > 0 then
            SetTo(Instance, Prop, Values[Which * (Values.Count - 1)]);
        except
          on E: Exception do
            ;
        end;
      finally
        Values.Free;
      end;
    end;
  finally
    Paths.Free;
  end;
end;

{ The registered class nearest to `Wanted` among those that inherit from it (TAction for
  TBasicAction), of which an instance stands for a reference of class `Wanted`; the first met of
  those as near. }
function StandIn(Wanted: TClass): TClassFacts;
var
  I, Steps, Fewest: Integer;
  Candidate: TClassFacts;
  At: TClass;
begin
  Result := nil;
  Fewest := MaxInt;
  for I := 0 to Order.Count - 1 do
  begin
    Candidate := TClassFacts(Order[I]);
    if not Candidate.Registered or Candidate.Root or not Candidate.TheClass.InheritsFrom(Wanted) then
      Continue;
    Steps := 0;
    At := Candidate.TheClass;
    while At <> Wanted do
    begin
      At := At.ClassParent;
      Inc(Steps);
    end;
    if Steps < Fewest then
    begin
      Result := Candidate;
      Fewest := Steps;
    end;
  end;
end;

{ What setting the reference `Path` to a component changes, in the state given, when every other
  property holds a value of its own and so does every property of the component referred to:
  the values a referred action gives a control at run time, where loading gives it only those
  still at their defaults. }
function ReferenceEffects(Facts: TClassFacts; State: TState; const Path: string): TStringList;
var
  Instance, Referred, Plain: TComponent;
  Prop: PPropInfo;
  Kind: TClassFacts;
  Before, After: TSnapshot;
begin
  Result := SortedSet;
  Instance := nil;
  Referred := nil;
  try
    try
      Instance := MakeInstance(Facts, State, True);
      Prop := GetPropInfo(Instance, Path);
      if Prop = nil then
        Exit;
      Kind := StandIn(GetTypeData(Prop^.PropType)^.ClassType);
      if Kind = nil then
        Exit;
      Referred := TComponentClass(Kind.TheClass).Create(Instance.Owner);
      if State = stLoading then
        TComponentAccess(Referred).Loading;
      Referred.Name := 'Facts2';
      SetAllOwn(Referred, 1, 'Name');
      SetAllOwn(Instance, 0, Path);
      if State = stLoading then
      begin
        { Beside one loaded without the reference, once both are loaded. }
        Plain := MakeInstance(Facts, State, True);
        SetAllOwn(Plain, 0, Path);
        EndLoading(Plain);
        Before := Snapshot(Plain);
        Discard(Plain);
        SetObjectProp(Instance, Prop, Referred);
        EndLoading(Instance);
      end
      else
      begin
        Before := Snapshot(Instance);
        SetObjectProp(Instance, Prop, Referred);
      end;
      After := Snapshot(Instance);
      Result.Free;
      Result := Changed(Before, After, Path);
      Result.Sorted := True;
    except
      on E: Exception do
        ;
    end;
  finally
    Discard(Instance);
    Discard(Referred);
  end;
end;

{ The collections of an instance, by path. }
procedure CollectionPaths(Instance: TObject; const Prefix: string; Depth: Integer; Paths: TStrings);
var
  Props: PPropList;
  Count, I: Integer;
  Value: TObject;
begin
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
      if Props^[I]^.PropType^.Kind = tkClass then
      begin
        Value := ObjectValue(Instance, Props^[I]);
        if Value is TCollection then
          Paths.AddObject(Prefix + Props^[I]^.Name, TObject(TCollection(Value).ItemClass))
        else if (Depth < 2) and WalkedInto(Value) then
          CollectionPaths(Value, Prefix + Props^[I]^.Name + '.', Depth + 1, Paths);
      end;
  finally
    FreeMem(Props);
  end;
end;

function Joined(List: TStrings): string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to List.Count - 1 do
    Result := Result + ' ' + List[I];
end;

{ What setting `Path` to other values changes besides, in the state given: the union over the
  values tried, each set in turn and the instance looked at right after. With `Ended`, while
  loading, each value is set on an instance of its own, looked at once its loading has ended (a
  client size is taken once the form is loaded), beside an instance loaded without it. }
function SideEffects(Facts: TClassFacts; State: TState; const Path: string; Ended: Boolean = False): TStringList;
var
  Instance, Plain: TComponent;
  Target: TObject;
  Prop: PPropInfo;
  Values, Found: TStringList;
  Before, After: TSnapshot;
  I, J: Integer;
begin
  Result := SortedSet;
  Instance := nil;
  Values := nil;
  try
    try
      Instance := MakeInstance(Facts, State, True);
      Target := Resolve(Instance, Path, Prop);
      if (Target = nil) or (Prop = nil) then
        Exit;
      Values := OtherValues(Target, Prop);
      if Ended then
      begin
        Plain := MakeInstance(Facts, State, True);
        EndLoading(Plain);
        Before := Snapshot(Plain);
        Discard(Plain);
      end;
      for I := 0 to Values.Count - 1 do
      begin
        if Ended then
        begin
          if I > 0 then
          begin
            Discard(Instance);
            Instance := MakeInstance(Facts, State, True);
            Target := Resolve(Instance, Path, Prop);
          end;
        end
        else
          Before := Snapshot(Instance);
        try
          SetTo(Target, Prop, Values[I]);
          if Ended then
            EndLoading(Instance);
        except
          on E: Exception do
            Continue;
        end;
        After := Snapshot(Instance);
        Found := Changed(Before, After, Path);
        for J := 0 to Found.Count - 1 do
          Result.Add(Found[J]);
        Found.Free;
      end;
    except
      on E: Exception do
        ;
    end;
  finally
    Values.Free;
    Discard(Instance);
  end;
end;

{ The paths among `Paths` whose values clearing the collection at `Collection` puts back, in
  the state given: each is set to another value first. }
function ClearResets(Facts: TClassFacts; State: TState; const Collection: string; Paths: TStrings): TStringList;
var
  Instance: TComponent;
  Target, Owner: TObject;
  Prop, CollectionProp: PPropInfo;
  Values: TStringList;
  I: Integer;
  Before: string;
begin
  Result := TStringList.Create;
  for I := 0 to Paths.Count - 1 do
  begin
    Instance := nil;
    Values := nil;
    try
      try
        Instance := MakeInstance(Facts, State, True);
        Target := Resolve(Instance, Paths[I], Prop);
        Owner := Resolve(Instance, Collection, CollectionProp);
        if (Target = nil) or (Owner = nil) or (Prop = nil) then
          Continue;
        Values := OtherValues(Target, Prop);
        if Values.Count = 0 then
          Continue;
        SetTo(Target, Prop, Values[0]);
        Before := PropText(Target, Prop);
        TCollection(GetObjectProp(Owner, CollectionProp)).Clear;
        if PropText(Target, Prop) <> Before then
          Result.Add(Paths[I]);
      except
        on E: Exception do
          ;
      end;
    finally
      Values.Free;
      Discard(Instance);
    end;
  end;
end;

{ Whether setting the path to another value fails on an instance of no size, in the state
  given: a setter that divides by the size. }
function FailsWithoutSize(Facts: TClassFacts; State: TState; const Path: string): Boolean;
var
  Instance: TComponent;
  Target: TObject;
  Prop: PPropInfo;
  Values: TStringList;
  I: Integer;
begin
  Result := False;
  Instance := nil;
  Values := nil;
  try
    try
      Instance := MakeInstance(Facts, State, True);
      if not (Instance is TControl) then
        Exit;
      TControl(Instance).SetBounds(0, 0, 0, 0);
      Target := Resolve(Instance, Path, Prop);
      if (Target = nil) or (Prop = nil) then
        Exit;
      Values := OtherValues(Target, Prop);
      for I := 0 to Values.Count - 1 do
        try
          SetTo(Target, Prop, Values[I]);
        except
          on E: EDivByZero do
            Exit(True);
          on E: EZeroDivide do
            Exit(True);
          on E: Exception do
            ;
        end;
    except
      on E: Exception do
        ;
    end;
  finally
    Values.Free;
    Discard(Instance);
  end;
end;

{ The measurement of one registered class goes in steps, each written to the class's journal as
  it ends: a step that crashes the program (a double free deep in a widget) is told as such when
  the program is run again on the journal, and the steps after it are made. }
var
  Journal: TextFile;
  DoneSteps: TStringList;
  Crashes: TStringList;  { the steps that crashed }
  ExtraClasses: TList;  { classes met while measuring, whose facts go with the measurement }

function BeginStep(const Name: string): Boolean;
begin
  Result := DoneSteps.IndexOf(Name) < 0;
  if Result then
  begin
    WriteLn(Journal, '# step ', Name);
    Flush(Journal);
  end;
end;

procedure EndStep(const Name: string; Lines: TStrings);
var
  I: Integer;
begin
  for I := 0 to Lines.Count - 1 do
    WriteLn(Journal, Lines[I]);
  WriteLn(Journal, '# done ', Name);
  Flush(Journal);
  DoneSteps.Add(Name);
end;

{ The properties the instance and the objects it owns define for the form file alone, by path:
  "defines ColWidths", "defines Picture.Data binary". }
procedure AddDefinitions(Instance: TObject; const Prefix: string; Depth: Integer; Lines: TStrings);
var
  Definitions: TDefinitions;
  Props: PPropList;
  Count, I: Integer;
  Value: TObject;
begin
  if not (Instance is TPersistent) then
    Exit;
  Definitions := TDefinitions.Create;
  try
    try
      TPersistentAccess(Instance).DefineProperties(Definitions);
    except
      on E: Exception do
        ;
    end;
    for I := 0 to Definitions.Names.Count - 1 do
      Lines.Add('  defines ' + Prefix + Definitions.Names[I]);
    for I := 0 to Definitions.Binary.Count - 1 do
      Lines.Add('  defines ' + Prefix + Definitions.Binary[I] + ' binary');
  finally
    Definitions.Free;
  end;
  if Depth >= 2 then
    Exit;
  Count := GetPropList(Instance, Props);
  try
    for I := 0 to Count - 1 do
      if Props^[I]^.PropType^.Kind = tkClass then
      begin
        Value := ObjectValue(Instance, Props^[I]);
        if (Value is TPersistent) and
           (not (Value is TComponent) or (csSubComponent in TComponent(Value).ComponentStyle)) then
        begin
          if Value is TPicture then
            AddDefinitions(Value, Prefix + Props^[I]^.Name + '.', 2, Lines)
          else
            AddDefinitions(Value, Prefix + Props^[I]^.Name + '.', Depth + 1, Lines);
        end;
      end;
  finally
    FreeMem(Props);
  end;
end;

{ Empties again the texts naming copied the name into (a caption, an editor's lines), as the
  generated code does. }
procedure EmptyNamedTexts(Instance: TComponent; Named: TStrings);
var
  I: Integer;
  Target: TObject;
  Prop: PPropInfo;
begin
  for I := 0 to Named.Count - 1 do
  begin
    Target := Resolve(Instance, Named[I], Prop);
    if (Target = nil) or (Prop = nil) then
      Continue;
    if Prop^.PropType^.Kind = tkClass then
      (GetObjectProp(Target, Prop) as TStrings).Clear
    else
      SetStrProp(Target, Prop, '');
  end;
end;

{ Sets a property to a value as the facts write it ('a', [akTop,akLeft], clRed, <0> for an empty
  collection, () for an empty list, {} for no graphic); false where it cannot. }
function SetFromText(Instance: TObject; Prop: PPropInfo; const Text: string): Boolean;
var
  Info: PTypeInfo;
  Value: TObject;
  Number: Longint;
  ToInt: TIdentToInt;
  Settings: TFormatSettings;
begin
  Result := True;
  Info := Prop^.PropType;
  try
    case Info^.Kind of
      tkEnumeration, tkBool:
        SetOrdProp(Instance, Prop, GetEnumValue(Info, Text));
      tkSet:
        SetOrdProp(Instance, Prop, StringToSet(Prop, Text));
      tkInteger:
        begin
          ToInt := FindIdentToInt(Info);
          if (ToInt = nil) or not ToInt(Text, Number) then
            Number := StrToInt(Text);
          SetOrdProp(Instance, Prop, Number);
        end;
      tkInt64, tkQWord:
        SetInt64Prop(Instance, Prop, StrToInt64(Text));
      tkFloat:
        begin
          Settings := DefaultFormatSettings;
          Settings.DecimalSeparator := '.';
          SetFloatProp(Instance, Prop, StrToFloat(Text, Settings));
        end;
      tkSString, tkLString, tkAString, tkWString, tkUString:
        if (Length(Text) >= 2) and (Text[1] = '''') and (Pos('#', Text) = 0) then
          SetStrProp(Instance, Prop, StringReplace(Copy(Text, 2, Length(Text) - 2), '''''', '''', [rfReplaceAll]))
        else
          Result := False;
      tkClass:
        begin
          Value := GetObjectProp(Instance, Prop);
          if (Text = '<0>') and (Value is TCollection) then
            TCollection(Value).Clear
          else if (Text = '()') and (Value is TStrings) then
            TStrings(Value).Clear
          else if (Text = '{}') and (Value is TPersistent) then
            TPersistent(Value).Assign(nil)
          else
            Result := False;
        end;
    else
      Result := False;
    end;
  except
    on E: Exception do
      Result := False;
  end;
end;

{ What naming copies the name into, and the values the constructor leaves, with those loading
  leaves otherwise; a value that differs between two instances made alike is told as varying.
  Of the values loading leaves otherwise, those that giving the ones before them back already
  gives (a client size, once the size is given back) are told as following. }
procedure MeasureValues(Facts: TClassFacts; Lines: TStrings);
var
  Unnamed, Code, Again, Loading: TComponent;
  Before, After, Made, Repeated, Loaded: TSnapshot;
  Named: TStringList;
  I: Integer;
  Line, Value: string;
  Target: TObject;
  Prop: PPropInfo;
begin
  Named := TStringList.Create;
  try
    Unnamed := MakeInstance(Facts, stCode, False);
    Before := Snapshot(Unnamed);
    Unnamed.Name := 'Facts1';
    After := Snapshot(Unnamed);
    for I := 0 to High(After) do
      if (After[I].Path <> 'Name') and (Pos('''Facts1''', After[I].Text) > 0) and
         (ValueOf(Before, After[I].Path) <> After[I].Text) then
      begin
        Named.Add(After[I].Path);
        Lines.Add('  names ' + After[I].Path);
      end;
    Discard(Unnamed);
    Code := MakeInstance(Facts, stCode, True);
    EmptyNamedTexts(Code, Named);
    Made := Snapshot(Code);
    AddDefinitions(Code, '', 0, Lines);
    Discard(Code);
    { A value taken from the clock (a seed) is not the same a few milliseconds later. }
    Sleep(20);
    Again := MakeInstance(Facts, stCode, True);
    EmptyNamedTexts(Again, Named);
    Repeated := Snapshot(Again);
    Discard(Again);
    Loading := MakeInstance(Facts, stLoading, True);
    EndLoading(Loading);
    Loaded := Snapshot(Loading);
    Discard(Loading);
    Code := MakeInstance(Facts, stCode, True);
    EmptyNamedTexts(Code, Named);
    try
      for I := 0 to High(Made) do
      begin
        if Made[I].Path = 'Name' then
          Continue;
        Value := Made[I].Text;
        if ValueOf(Repeated, Made[I].Path) <> Value then
          Value := 'varies';
        Line := '  value ' + Made[I].Path + ' ' + Value;
        if (Value <> 'varies') and (ValueOf(Loaded, Made[I].Path) <> Value) then
        begin
          Line := Line + ' loaded ' + ValueOf(Loaded, Made[I].Path);
          { Given back in order on an instance made as the code makes it. }
          Target := Resolve(Code, Made[I].Path, Prop);
          if (Target <> nil) and (Prop <> nil) then
            if PropText(Target, Prop) = ValueOf(Loaded, Made[I].Path) then
              Line := Line + ' follows'
            else
              SetFromText(Target, Prop, ValueOf(Loaded, Made[I].Path));
        end;
        Lines.Add(Line);
      end;
    finally
      Discard(Code);
    end;
  finally
    Named.Free;
  end;
end;

{ The paths in `Found` that `Alike` does not hold. }
procedure KeepOthers(Found, Alike: TStringList);
var
  I: Integer;
begin
  for I := Found.Count - 1 downto 0 do
    if Alike.IndexOf(Found[I]) >= 0 then
      Found.Delete(I);
end;

{ The settable paths that are properties of the object holding the collection at `Collection`,
  whose Clear may reset them; those whose setting crashed left out. }
function PropertiesBeside(const Collection: string; Paths, Crashed: TStrings): TStringList;
var
  Prefix: string;
  I: Integer;
begin
  Result := TStringList.Create;
  Prefix := Copy(Collection, 1, LastDelimiter('.', Collection));
  for I := 0 to Paths.Count - 1 do
    if (Copy(Paths[I], 1, Length(Prefix)) = Prefix) and (Pos('.', Copy(Paths[I], Length(Prefix) + 1, MaxInt)) = 0) and
       (Crashed.IndexOf(Paths[I]) < 0) then
      Result.Add(Paths[I]);
end;

procedure Measure(Facts: TClassFacts);
var
  Code: TComponent;
  Paths, Collections, References, InCode, WhileLoading, Alike, Lines, Owned, Crashed: TStringList;
  I: Integer;
  Step: string;
begin
  Paths := TStringList.Create;
  Collections := TStringList.Create;
  Lines := TStringList.Create;
  Crashed := TStringList.Create;
  References := TStringList.Create;
  try
    { The steps: the values, the setting of each settable path, the Clear of each collection. }
    Code := MakeInstance(Facts, stCode, True);
    SettablePaths(Code, '', 0, Paths);
    CollectionPaths(Code, '', 0, Collections);
    ReferencePaths(Code, References);
    Discard(Code);
    if BeginStep('values') then
    begin
      try
        MeasureValues(Facts, Lines);
      except
        on E: Exception do
          Lines.Add('  fails values ' + E.ClassName);
      end;
      EndStep('values', Lines);
    end;
    for I := 0 to Paths.Count - 1 do
    begin
      Step := 'sets ' + Paths[I];
      if not BeginStep(Step) then
      begin
        if Crashes.IndexOf(Step) >= 0 then
          Crashed.Add(Paths[I]);
        Continue;
      end;
      Lines.Clear;
      { Code-only: what loading changes neither right away nor once loading has ended; alike:
        what both change. }
      InCode := SideEffects(Facts, stCode, Paths[I]);
      Alike := TStringList.Create;
      Alike.Assign(InCode);
      WhileLoading := SideEffects(Facts, stLoading, Paths[I]);
      KeepOthers(InCode, WhileLoading);
      WhileLoading.Free;
      WhileLoading := SideEffects(Facts, stLoading, Paths[I], True);
      KeepOthers(InCode, WhileLoading);
      KeepOthers(Alike, InCode);
      if InCode.Count > 0 then
        Lines.Add('  sets ' + Paths[I] + ' changes' + Joined(InCode));
      if Alike.Count > 0 then
        Lines.Add('  alike ' + Paths[I] + Joined(Alike));
      InCode.Free;
      Alike.Free;
      WhileLoading.Free;
      if FailsWithoutSize(Facts, stCode, Paths[I]) then
        Lines.Add('  sized ' + Paths[I]);
      EndStep(Step, Lines);
    end;
    for I := 0 to References.Count - 1 do
    begin
      Step := 'sets ' + References[I];
      if not BeginStep(Step) then
        Continue;
      Lines.Clear;
      InCode := ReferenceEffects(Facts, stCode, References[I]);
      WhileLoading := ReferenceEffects(Facts, stLoading, References[I]);
      KeepOthers(InCode, WhileLoading);
      if InCode.Count > 0 then
        Lines.Add('  sets ' + References[I] + ' changes' + Joined(InCode));
      InCode.Free;
      WhileLoading.Free;
      EndStep(Step, Lines);
    end;
    for I := 0 to Collections.Count - 1 do
    begin
      if Collections.Objects[I] <> nil then
        ExtraClasses.Add(Collections.Objects[I]);
      Step := 'clear ' + Collections[I];
      if not BeginStep(Step) then
        Continue;
      Lines.Clear;
      if Collections.Objects[I] <> nil then
        Lines.Add('  items ' + Collections[I] + ' ' + TClass(Collections.Objects[I]).ClassName);
      Owned := PropertiesBeside(Collections[I], Paths, Crashed);
      InCode := ClearResets(Facts, stCode, Collections[I], Owned);
      WhileLoading := ClearResets(Facts, stLoading, Collections[I], Owned);
      Owned.Free;
      KeepOthers(InCode, WhileLoading);
      if InCode.Count > 0 then
        Lines.Add('  clear ' + Collections[I] + ' resets' + Joined(InCode));
      InCode.Free;
      WhileLoading.Free;
      EndStep(Step, Lines);
    end;
  finally
    Paths.Free;
    Collections.Free;
    Lines.Free;
    Crashed.Free;
    References.Free;
  end;
end;

{ --- The file ---------------------------------------------------------------------------- }

function ClassLine(Facts: TClassFacts): string;
var
  AClass: TClass;
begin
  AClass := Facts.TheClass;
  Result := 'class ' + AClass.ClassName + ' ';
  if AClass.ClassParent <> nil then
    Result := Result + AClass.ClassParent.ClassName
  else
    Result := Result + '-';
  Result := Result + ' ' + UnitOfClass(AClass);
  if Facts.Registered then
    Result := Result + ' registered ' + StringReplace(Facts.Package, ' ', '_', [rfReplaceAll]);
  if Facts.Root then
    Result := Result + ' root';
end;

{ The facts RTTI tells of the classes met from the `First` in the order met on, and the types and
  constants noted from `FirstType` and `FirstConstant` on, each line after `Prefix`. }
procedure WriteClasses(var Output: TextFile; First, FirstType, FirstConstant: Integer; const Prefix: string);
var
  I, P, Count: Integer;
  Facts: TClassFacts;
  Props: PPropList;
  Line, Default: string;
begin
  for I := First to Order.Count - 1 do
  begin
    Facts := TClassFacts(Order[I]);
    WriteLn(Output, Prefix, ClassLine(Facts));
    Count := GetPropList(Facts.TheClass, Props);
    try
      for P := 0 to Count - 1 do
        if OwnProperty(Facts.TheClass, Props^[P]) then
        begin
          Line := '  property ' + Props^[P]^.Name + ' ' + KindText(Props^[P]);
          if not IsWriteableProp(Props^[P]) then
            Line := Line + ' readonly';
          Default := DefaultText(Props^[P]);
          if Default <> '' then
            Line := Line + ' default ' + Default;
          WriteLn(Output, Prefix, Line);
        end;
    finally
      FreeMem(Props);
    end;
  end;
  for I := FirstType to Types.Count - 1 do
    WriteLn(Output, Prefix, Types.ValueFromIndex[I]);
  for I := FirstConstant to Constants.Count - 1 do
    WriteLn(Output, Prefix, 'constant ', Constants.Names[I], ' ', Constants.ValueFromIndex[I]);
end;

{ Every class met: the registered ones, their ancestry and the classes of their properties. }
procedure NoteAll;
var
  I: Integer;
begin
  I := 0;
  while I < Order.Count do
  begin
    NoteClass(TClassFacts(Order[I]).TheClass);
    Inc(I);
  end;
end;

{ Resumes the journal: the steps done are kept. A step begun and not done is made again first,
  alone in a fresh program, as a crash may come of what the steps before it did to the heap, or
  now and then of the display's timing; begun five times and not done, it crashed. }
procedure OpenJournal(const FileName: string);
var
  Input: TextFile;
  Line, Begun: string;
  Times: Integer;
begin
  DoneSteps := TStringList.Create;
  Crashes := TStringList.Create;
  Begun := '';
  Times := 0;
  if FileExists(FileName) then
  begin
    AssignFile(Input, FileName);
    Reset(Input);
    while not Eof(Input) do
    begin
      ReadLn(Input, Line);
      if Copy(Line, 1, 10) = '  crashes ' then
        Crashes.Add(Copy(Line, 11, MaxInt));
      if Copy(Line, 1, 7) = '# step ' then
      begin
        if Copy(Line, 8, MaxInt) = Begun then
          Inc(Times)
        else
          Times := 1;
        Begun := Copy(Line, 8, MaxInt);
      end
      else if Copy(Line, 1, 7) = '# done ' then
      begin
        DoneSteps.Add(Copy(Line, 8, MaxInt));
        Begun := '';
        Times := 0;
      end;
    end;
    CloseFile(Input);
  end;
  AssignFile(Journal, FileName);
  if FileExists(FileName) then
    Append(Journal)
  else
    Rewrite(Journal);
  if (Begun <> '') and (Times >= 5) then
  begin
    WriteLn(Journal, '  crashes ', Begun);
    WriteLn(Journal, '# done ', Begun);
    Flush(Journal);
    DoneSteps.Add(Begun);
    Crashes.Add(Begun);
  end;
end;

procedure RunClassFacts;
var
  Output: TextFile;
  I, First, FirstType, FirstConstant: Integer;
  Facts: TClassFacts;
  None: TStringList;
begin
  Application.Initialize;
  Application.OnException := @Hooks.ApplicationException;
  OwnerForm := TForm.CreateNew(nil);
  OwnerForm.Name := 'FactsOwner';
  LoadingOwner := TForm.CreateNew(nil);
  LoadingOwner.Name := 'FactsLoadingOwner';
  TComponentAccess(TComponent(LoadingOwner)).Loading;
  if ParamStr(1) = 'list' then
  begin
    for I := 0 to Order.Count - 1 do
      if TClassFacts(Order[I]).Registered then
        WriteLn(TClassFacts(Order[I]).TheClass.ClassName);
  end
  else if ParamStr(1) = 'static' then
  begin
    NoteAll;
    AssignFile(Output, ParamStr(2));
    Rewrite(Output);
    WriteLn(Output, 'library Lazarus ', lcl_version, ' fpc ', {$I %FPCVERSION%}, ' ', {$I %FPCTARGETCPU%}, '-',
      {$I %FPCTARGETOS%});
    for I := 0 to Packages.Count - 1 do
      WriteLn(Output, 'package ', StringReplace(Packages[I], ' ', '_', [rfReplaceAll]));
    WriteClasses(Output, 0, 0, 0, '');
    CloseFile(Output);
  end
  else if ParamStr(1) = 'measure' then
  begin
    NoteAll;
    I := Classes_.IndexOf(ParamStr(2));
    if (I < 0) or not TClassFacts(Classes_.Objects[I]).Registered then
    begin
      WriteLn(StdErr, 'facts: no registered class ', ParamStr(2));
      Halt(2);
    end;
    Facts := TClassFacts(Classes_.Objects[I]);
    First := Order.Count;
    FirstType := Types.Count;
    FirstConstant := Constants.Count;
    ExtraClasses := TList.Create;
    OpenJournal(ParamStr(3));
    Measure(Facts);
    { The item classes of its collections, with the classes and types they bring, go with it. }
    for I := 0 to ExtraClasses.Count - 1 do
      NoteClass(TClass(ExtraClasses[I]));
    if BeginStep('extra') then
    begin
      WriteClasses(Journal, First, FirstType, FirstConstant, '+ ');
      None := TStringList.Create;
      EndStep('extra', None);
      None.Free;
    end;
    CloseFile(Journal);
  end
  else
  begin
    WriteLn(StdErr, 'usage: PROGRAM list | static FILE | measure CLASS JOURNAL');
    Halt(2);
  end;
end;

initialization
  Hooks := THooks.Create;
  Packages := TStringList.Create;
  Classes_ := TStringList.Create;
  Classes_.Sorted := True;
  Order := TList.Create;
  Types := TStringList.Create;
  Constants := TStringList.Create;
  IntegerTypes := TList.Create;
  RegisterComponentsProc := @RegisterComponentsHook;
  RegisterNoIconProc := @RegisterNoIconHook;
  LazarusPackageIntf.RegisterUnitProc := @Hooks.RegisterUnit;
end.
