object Form1: TForm1
  Left = 200
  Caption = 'Form1'
  TextHeight = 13
  object Button1: TButton
    Caption = 'OK'
    OnClick = Button1Click
  end
end
