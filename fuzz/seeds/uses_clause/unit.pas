unit Main;

interface

uses
  Windows, Messages, { the API }
  Forms;

implementation
end.
