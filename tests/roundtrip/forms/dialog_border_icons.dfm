object AboutBox: TAboutBox
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About'
  ClientHeight = 120
  ClientWidth = 300
  Position = poScreenCenter
  object OKButton: TButton
    Left = 112
    Top = 80
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
