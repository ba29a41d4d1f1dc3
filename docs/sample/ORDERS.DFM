inherited OrdersForm: TOrdersForm
  Left = 262
  Top = 148
  Caption = 'Orders'
  ClientHeight = 241
  ClientWidth = 392
  PixelsPerInch = 96
  TextHeight = 13
  inherited ButtonPanel: TPanel
    Top = 200
    Width = 392
    inherited OKButton: TButton
      Left = 224
    end
  end
  object CustomerLabel: TLabel
    Left = 12
    Top = 16
    Width = 47
    Height = 13
    Caption = 'Customer:'
  end
  object CustomerEdit: TEdit
    Left = 96
    Top = 12
    Width = 281
    Height = 21
    TabOrder = 1
  end
  object ShippingBox: TComboBox
    Left = 96
    Top = 44
    Width = 281
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'Standard'
      (
        'Express'
        'Overnight'))
    TabOrder = 2
  end
  object NotesMemo: TMemo
    Left = 12
    Top = 80
    Width = 365
    Height = 105
    Lines.Strings = (
      'Deliver before noon.')
    TabOrder = 3
  end
end
