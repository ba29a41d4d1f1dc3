unit Login;

interface

uses
  SysUtils, WinTypes, WinProcs, Messages, Classes, Graphics, Controls,
  Forms, Dialogs, StdCtrls;

type
  TLoginForm = class(TForm)
    procedure btnOKClick(Sender: TObject);
  end;

var
  LoginForm: TLoginForm;

implementation

{$R *.DFM}

procedure TLoginForm.btnOKClick(Sender: TObject);
begin
end;

end.
