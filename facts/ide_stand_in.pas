{ Stand-ins for the registries of the IDE that some packages' Register procedures fill before
  they register their components (SQLdb registers a file type for the IDE's "New" dialog first):
  without the IDE they are nil, the procedure fails there, and its components would go
  unregistered. The stand-ins take what they are given and keep nothing. }
unit ide_stand_in;

{$mode objfpc}{$H+}

interface

implementation

uses
  ProjectIntf, NewItemIntf;

type
  TFileDescriptorsStandIn = class(TProjectFileDescriptors)
  protected
    function GetItems(Index: integer): TProjectFileDescriptor; override;
  public
    function Count: integer; override;
    function GetUniqueName(const Name: string): string; override;
    function IndexOf(const Name: string): integer; override;
    function IndexOf(FileDescriptor: TProjectFileDescriptor): integer; override;
    function FindByName(const Name: string): TProjectFileDescriptor; override;
    procedure RegisterFileDescriptor(FileDescriptor: TProjectFileDescriptor); override;
    procedure UnregisterFileDescriptor(FileDescriptor: TProjectFileDescriptor); override;
  end;

  TNewItemsStandIn = class(TNewIDEItemCategories)
  protected
    function GetItems(Index: integer): TNewIDEItemCategory; override;
    procedure SetItems(Index: integer; const AValue: TNewIDEItemCategory); override;
  public
    procedure Clear; override;
    procedure Add(ACategory: TNewIDEItemCategory); override;
    function Count: integer; override;
    function IndexOf(const CategoryName: string): integer; override;
    function FindByName(const CategoryName: string): TNewIDEItemCategory; override;
    procedure RegisterItem(const Paths: string; NewItem: TNewIDEItemTemplate); override;
    procedure UnregisterItem(NewItem: TNewIDEItemTemplate); override;
    function FindCategoryByPath(const Path: string; ErrorOnNotFound: boolean): TNewIDEItemCategory; override;
  end;

function TFileDescriptorsStandIn.GetItems(Index: integer): TProjectFileDescriptor;
begin
  Result := nil;
end;

function TFileDescriptorsStandIn.Count: integer;
begin
  Result := 0;
end;

function TFileDescriptorsStandIn.GetUniqueName(const Name: string): string;
begin
  Result := Name;
end;

function TFileDescriptorsStandIn.IndexOf(const Name: string): integer;
begin
  Result := -1;
end;

function TFileDescriptorsStandIn.IndexOf(FileDescriptor: TProjectFileDescriptor): integer;
begin
  Result := -1;
end;

function TFileDescriptorsStandIn.FindByName(const Name: string): TProjectFileDescriptor;
begin
  Result := nil;
end;

procedure TFileDescriptorsStandIn.RegisterFileDescriptor(FileDescriptor: TProjectFileDescriptor);
begin
end;

procedure TFileDescriptorsStandIn.UnregisterFileDescriptor(FileDescriptor: TProjectFileDescriptor);
begin
end;

function TNewItemsStandIn.GetItems(Index: integer): TNewIDEItemCategory;
begin
  Result := nil;
end;

procedure TNewItemsStandIn.SetItems(Index: integer; const AValue: TNewIDEItemCategory);
begin
end;

procedure TNewItemsStandIn.Clear;
begin
end;

procedure TNewItemsStandIn.Add(ACategory: TNewIDEItemCategory);
begin
end;

function TNewItemsStandIn.Count: integer;
begin
  Result := 0;
end;

function TNewItemsStandIn.IndexOf(const CategoryName: string): integer;
begin
  Result := -1;
end;

function TNewItemsStandIn.FindByName(const CategoryName: string): TNewIDEItemCategory;
begin
  Result := nil;
end;

procedure TNewItemsStandIn.RegisterItem(const Paths: string; NewItem: TNewIDEItemTemplate);
begin
end;

procedure TNewItemsStandIn.UnregisterItem(NewItem: TNewIDEItemTemplate);
begin
end;

function TNewItemsStandIn.FindCategoryByPath(const Path: string; ErrorOnNotFound: boolean): TNewIDEItemCategory;
begin
  Result := nil;
end;

initialization
  if ProjectFileDescriptors = nil then
    ProjectFileDescriptors := TFileDescriptorsStandIn.Create;
  if NewIDEItems = nil then
    NewIDEItems := TNewItemsStandIn.Create;
end.
